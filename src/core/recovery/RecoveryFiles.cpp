/*
 * Keeps crash copies of text boxes on disk and finds the copies a gone program left behind. A
 * RecoverySession owns one folder and its QLockFile. write first calls open, which makes the
 * folder and takes the lock at the first use. It then writes a short ASCII header and the text as
 * UTF-16LE through saveAtomically. discard removes the files, the lock and the folder.
 * CrashedSessions::find scans the root, takes the lock of each folder no live program holds, and
 * reads each box's file with readRecoveryFile. It moves damaged files into the root's "damaged"
 * folder and returns the sessions newest first.
 */
#include "RecoveryFiles.h"

#include "core/paths/WorkingDirectory.h"
#include "core/text/WorkingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>

namespace rw {

namespace {

// A recovery file: a few lines of ASCII, an empty line, then the text as UTF-16LE, units * 2 bytes:
//   RWRECOVERY 1
//   box test.txt
//   saved 2026-12-13T01:40:12.123+08:00
//   units 12345
const QByteArray kMagic = QByteArrayLiteral("RWRECOVERY 1");
// Only this many bytes are peeked, so a header whose blank line lies further in reads as no header
// at all and the file counts as damaged.
constexpr qsizetype kLongestHeader = 512;
const QString kLockName = QStringLiteral("lock");
const QString kDamagedFolder = QStringLiteral("damaged");
const QString kSuffix = QStringLiteral(".recovery");
// Written in pieces, so that a text of hundreds of megabytes needs no second copy as bytes.
constexpr qsizetype kUnitsPerWrite = 1 << 20;

// The error pointer is optional throughout, so every report of a reason goes through this null
// check.
void setError(QString *error, const QString &why) {
    if (error)
        *error = why;
}

// units counts UTF-16 code units, not bytes: a 3-unit text gives "units 3" followed by 6 data
// bytes after the blank line.
QByteArray header(RecoveredBox box, const QDateTime &saved, qsizetype units) {
    return kMagic + "\nbox " + workingFileOf(box).toLatin1() + "\nsaved " +
           saved.toString(Qt::ISODateWithMs).toLatin1() + "\nunits " + QByteArray::number(units) + "\n\n";
}

// A little-endian host writes the string's own memory; a big-endian one swaps each piece into a
// temporary first. 2,500,000 units go out as 1,048,576, 1,048,576 and 402,848.
bool writeUnits(QIODevice &device, QStringView text, QString *error) {
    for (qsizetype from = 0; from < text.size(); from += kUnitsPerWrite) {
        const qsizetype count = std::min(kUnitsPerWrite, text.size() - from);
        QByteArray swapped;
        const char *bytes = reinterpret_cast<const char *>(text.utf16() + from);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
            swapped.resize(count * 2);
            qToLittleEndian<char16_t>(text.utf16() + from, count, swapped.data());
            bytes = swapped.constData();
        }
        // A short write counts as a failure, reported with the device's reason.
        if (device.write(bytes, count * 2) != count * 2) {
            setError(error, device.errorString());
            return false;
        }
    }
    return true;
}

struct FileRead {
    std::optional<RecoveredText> text;
    QString damage; // why the file is not a recovery file of its box; empty when read
};

FileRead readRecoveryFile(const QString &path, RecoveredBox box) {
    FileRead out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.damage = QStringLiteral("无法读取: %1").arg(file.errorString());
        return out;
    }
    const QByteArray head = file.peek(kLongestHeader);
    const qsizetype end = head.indexOf("\n\n");
    // With no blank line inside the peeked bytes the list stays empty, and the line-count check
    // below rejects the file.
    const QList<QByteArray> lines = end < 0 ? QList<QByteArray>() : head.left(end).split('\n');
    // Gives what follows "name " on the given line, or an empty array; an empty units then fails
    // numberOk and an empty saved gives an invalid date.
    const auto field = [&lines](int index, const QByteArray &name) {
        if (index >= lines.size() || !lines[index].startsWith(name + ' '))
            return QByteArray();
        return lines[index].mid(name.size() + 1);
    };
    bool numberOk = false;
    const qint64 units = field(3, "units").toLongLong(&numberOk);
    const QDateTime saved = QDateTime::fromString(QString::fromLatin1(field(2, "saved")), Qt::ISODateWithMs);
    // The box line must name this box's working file, so a file under another box's name is
    // rejected rather than loaded into the wrong box.
    if (lines.size() != 4 || lines[0] != kMagic || field(1, "box") != workingFileOf(box).toLatin1() || !numberOk ||
        units < 0 || !saved.isValid()) {
        out.damage = QStringLiteral("不是恢复文件");
        return out;
    }
    // Skips the two line breaks that end the header.
    const qint64 dataStart = end + 2;
    // Compared by division: a length near the top of its type must not wrap into a match.
    const qint64 dataBytes = file.size() - dataStart;
    // With a 60-byte header and an 84-byte file, dataBytes is 24, which is 12 units; an odd count
    // or any other number is a cut-off file.
    if (dataBytes < 0 || dataBytes % 2 != 0 || dataBytes / 2 != units) {
        out.damage = QStringLiteral("文件不完整");
        return out;
    }
    // The text is read straight into the string's storage, so no byte copy of the whole text is
    // made; the bytes are little-endian and are swapped in place only on a big-endian host.
    QString text(qsizetype(units), Qt::Uninitialized);
    file.seek(dataStart);
    if (file.read(reinterpret_cast<char *>(text.data()), units * 2) != units * 2) {
        out.damage = QStringLiteral("无法读取: %1").arg(file.errorString());
        return out;
    }
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        qFromLittleEndian<char16_t>(text.utf16(), text.size(), text.data());
    out.text = RecoveredText{box, saved, std::move(text)};
    return out;
}

// A path in dir for name that nothing stands at yet: name, name-2, name-3 ...
QString freePath(const QDir &dir, const QString &name) {
    QString candidate = dir.filePath(name);
    // QFileInfo::exists follows links, so a dangling symlink reads as absent; isSymLink keeps that
    // name from being taken as well.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = dir.filePath(QStringLiteral("%1-%2").arg(name).arg(n));
    return candidate;
}

std::unique_ptr<QLockFile> lockFor(const QString &sessionPath) {
    // The lock file sits inside the session folder under the name "lock"; nothing is created on
    // disk until tryLock.
    auto lock = std::make_unique<QLockFile>(QDir(sessionPath).filePath(kLockName));
    // A lock is stale only when its program is gone: a session may run for weeks.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

// Rules falls through to the return after the switch, so every path returns a name.
QString workingFileOf(RecoveredBox box) {
    switch (box) {
    case RecoveredBox::Expression:
        return QStringLiteral("bds.txt");
    case RecoveredBox::Notes:
        return QStringLiteral("jl.txt");
    case RecoveredBox::Source:
        return QStringLiteral("test.txt");
    case RecoveredBox::Rules:
        break;
    }
    return QStringLiteral("gz.txt");
}

QString boxTitle(RecoveredBox box) {
    switch (box) {
    case RecoveredBox::Expression:
        return QStringLiteral("表达式");
    case RecoveredBox::Notes:
        return QStringLiteral("记录");
    case RecoveredBox::Source:
        return QStringLiteral("源文本");
    case RecoveredBox::Rules:
        break;
    }
    return QStringLiteral("规则列表");
}

RecoverySession::RecoverySession(QString path, std::unique_ptr<QLockFile> lock)
    : m_path(std::move(path)), m_lock(std::move(lock)) {}

// The lock goes with the program; the files stay for the next start unless discarded.
RecoverySession::~RecoverySession() = default;

// The name is the time to the millisecond plus the process id; freePath appends -2, -3 and so on
// if that folder already exists.
std::unique_ptr<RecoverySession> RecoverySession::create(const QString &root) {
    const QDir dir(root);
    const QString name = QStringLiteral("%1-%2")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                             .arg(QCoreApplication::applicationPid());
    const QString path = freePath(dir, name);
    return std::unique_ptr<RecoverySession>(new RecoverySession(path, lockFor(path)));
}

QString RecoverySession::filePath(RecoveredBox box) const {
    return QDir(m_path).filePath(workingFileOf(box) + kSuffix);
}

// The call can be repeated: once the lock is held it returns at once, and after discard it always
// refuses.
bool RecoverySession::open(QString *error) {
    if (m_discarded) {
        setError(error, QStringLiteral("恢复文件已删除"));
        return false;
    }
    if (m_lock->isLocked())
        return true;
    if (!QDir().mkpath(m_path)) {
        setError(error, QStringLiteral("无法创建目录 %1").arg(QDir::toNativeSeparators(m_path)));
        return false;
    }
    // tryLock(0) does not wait, so a folder held by another process fails at once.
    if (!m_lock->tryLock(0)) {
        setError(error, QStringLiteral("无法锁定目录 %1").arg(QDir::toNativeSeparators(m_path)));
        return false;
    }
    return true;
}

bool RecoverySession::write(RecoveredBox box, QStringView text, const QDateTime &saved, QString *error) {
    if (!open(error))
        return false;
    // The unit count comes from the text itself, so the header and the data written after it
    // agree.
    const QByteArray head = header(box, saved, text.size());
    return saveAtomically(
        filePath(box),
        [&](QIODevice &device, QString *why) {
            if (device.write(head) != head.size()) {
                setError(why, device.errorString());
                return false;
            }
            return writeUnits(device, text, why);
        },
        error);
}

bool RecoverySession::remove(RecoveredBox box, QString *error) {
    QFile file(filePath(box));
    // A missing file counts as removed.
    if (!file.exists() || file.remove())
        return true;
    setError(error, file.errorString());
    return false;
}

// The flag is set first, so any later write stops in open. The lock is released before its file is
// deleted, and rmdir quietly leaves a folder that still holds anything.
void RecoverySession::discard() {
    m_discarded = true;
    for (RecoveredBox box : kRecoveredBoxes)
        QFile::remove(filePath(box));
    m_lock->unlock();
    QFile::remove(QDir(m_path).filePath(kLockName));
    // Only an empty folder goes: anything else in it was not put there by the program.
    QDir().rmdir(m_path);
}

QDateTime CrashedSession::newest() const {
    QDateTime latest;
    for (const RecoveredText &text : texts)
        latest = latest.isValid() ? std::max(latest, text.saved) : text.saved;
    return latest;
}

std::vector<CrashedSession> CrashedSessions::find(const QString &root) {
    std::vector<CrashedSession> found;
    const QDir dir(root);
    // Hidden folders are included, and the list is sorted by name.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (name == kDamagedFolder)
            continue;
        const QString path = dir.filePath(name);
        std::unique_ptr<QLockFile> lock = lockFor(path);
        // Held by a program that runs (this one's twin, say): its files are its own.
        if (!lock->tryLock(0))
            continue;
        CrashedSession crashed;
        // From here this program holds the folder's lock, so another start running now skips it.
        crashed.session = std::unique_ptr<RecoverySession>(new RecoverySession(path, std::move(lock)));
        for (RecoveredBox box : kRecoveredBoxes) {
            const QString file = crashed.session->filePath(box);
            if (!QFileInfo::exists(file))
                continue;
            FileRead read = readRecoveryFile(file, box);
            if (read.text) {
                crashed.texts.push_back(std::move(*read.text));
                continue;
            }
            // Put aside where nothing removes it, never read again as a session's file.
            QDir().mkpath(dir.filePath(kDamagedFolder));
            // The session folder's name is prefixed, as in "<session>-bds.txt.recovery", so files
            // from different sessions do not collide; freePath adds a number if one still does.
            const QString aside = freePath(QDir(dir.filePath(kDamagedFolder)), name + u'-' + QFileInfo(file).fileName());
            const QString where = QFile::rename(file, aside)
                                      ? QStringLiteral("已移到 %1").arg(QDir::toNativeSeparators(aside))
                                      : QStringLiteral("未能移走, 留在 %1").arg(QDir::toNativeSeparators(file));
            crashed.damaged << QStringLiteral("%1 (%2): %3, %4").arg(boxTitle(box), workingFileOf(box), read.damage, where);
        }
        // A session left with no readable text is discarded, but it is still returned when it has
        // damage lines to report.
        if (crashed.texts.empty())
            crashed.session->discard();
        if (!crashed.texts.empty() || !crashed.damaged.isEmpty())
            found.push_back(std::move(crashed));
    }
    // stable_sort keeps folders with equal times in name order.
    std::stable_sort(found.begin(), found.end(), [](const CrashedSession &a, const CrashedSession &b) {
        return a.newest() > b.newest();
    });
    return found;
}

QString recoveryRoot(const QString &workingDir, const QString &userDataDir) {
    // The base is the working directory only when canCreateFilesIn accepts it, and the per-user
    // data directory otherwise.
    const QString base = canCreateFilesIn(workingDir) ? workingDir : userDataDir;
    return QDir(base).filePath(QStringLiteral("recovery"));
}

} // namespace rw
