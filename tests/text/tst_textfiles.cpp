/*
 * Tests the text-file layer. It checks line-break conversion between the widget form and CRLF, and
 * writing working files (GB18030 bytes with CRLF breaks, as the rows expect) and reading them
 * back. It also checks how imported bytes are decoded (by BOM, UTF-8 validity, or GB18030), that
 * only regular files within the size limit are read, and the first-screen preview of big files.
 * Each slot makes its own QTemporaryDir, so no file carries over between rows. Rows whose size
 * matters are built around WriteStep and ValidateStep, so that a character or line break falls on
 * a step boundary.
 */
#include "core/text/DocumentText.h"
#include "core/text/FirstScreen.h"
#include "core/text/ImportedText.h"
#include "core/text/LineBreaks.h"
#include "core/text/RegularFile.h"
#include "core/text/WorkingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using Kind = std::function<bool(const QString &path)>;
// QTest columns need a registered metatype; without it the Kind column in
// onlyRegularFilesAreRead_data could not be declared.
Q_DECLARE_METATYPE(Kind)

namespace {

// Characters a single write step takes; texts around this size show how the steps join.
constexpr qsizetype WriteStep = qsizetype(1) << 18;

// Bytes a UTF-8 validity check takes per step.
constexpr qsizetype ValidateStep = qsizetype(1) << 20;

// Returns a marker instead of empty bytes when the file can't be opened, so a missing file never
// equals an expected empty content.
QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// True only when every byte was written; a short write counts as a failure.
bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A device that takes a fixed number of bytes and then fails, like a disk that fills up.
class FailingDevice final : public QIODevice {
public:
    // capacity is the total byte budget for all writes together, not for each call.
    explicit FailingDevice(qint64 capacity) : m_capacity(capacity) {}

protected:
    // Nothing reads from this device; -1 reports an error to QIODevice.
    qint64 readData(char *, qint64) override { return -1; }
    // A write that would go past capacity is refused whole, with no byte accepted, and leaves the
    // error string the writer is expected to pass on. With capacity WriteStep, one write of
    // WriteStep bytes fits and the next one fails.
    qint64 writeData(const char *, qint64 length) override {
        if (m_written + length > m_capacity) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_written += length;
        return length;
    }

private:
    qint64 m_capacity;
    qint64 m_written = 0;
};

} // namespace

class tst_TextFiles final : public QObject {
    Q_OBJECT

private slots:
    void lineBreaks_data();
    void lineBreaks();
    void writeAndRead_data();
    void writeAndRead();
    void chinesePaths();
    void readStopsAtZeroByte();
    void readMissingAndUnreadable();
    void writeOntoDirectoryFails();
    void failedWriteKeepsExistingFile();
    void writeToFailingDevice();
    void decodeImported_data();
    void decodeImported();
    void readImportFile();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void readsUpToTheLimit();
    void truncatedTails_data();
    void truncatedTails();
    void firstScreenOfABigFile_data();
    void firstScreenOfABigFile();
    void aChanceUtf8BeginningIsOverruled();
};

// Each row gives a widget text, the CRLF text paragraphsToCrLf must produce, and what fromCrLf
// makes of either. CR LF, a lone CR and a lone LF each count as one break.
void tst_TextFiles::lineBreaks_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("crlf");
    QTest::addColumn<QString>("backToWidget");

    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("no break") << "abc"
                              << "abc"
                              << "abc";
    QTest::newRow("lf") << "a\nb"
                        << "a\r\nb"
                        << "a\nb";
    QTest::newRow("crlf stays one break") << "a\r\nb"
                                          << "a\r\nb"
                                          << "a\nb";
    QTest::newRow("lone cr is a break") << "a\rb"
                                        << "a\r\nb"
                                        << "a\nb";
    QTest::newRow("breaks at both ends") << "\nab\n"
                                         << "\r\nab\r\n"
                                         << "\nab\n";
    // The run is \r, \r\n, \n, \n, \r: five breaks, so five CRLFs one way and five LFs the other.
    QTest::newRow("mixed run") << "\r\r\n\n\n\r"
                               << "\r\n\r\n\r\n\r\n\r\n"
                               << "\n\n\n\n\n";
    QTest::newRow("cr at the end") << "ab\r"
                                   << "ab\r\n"
                                   << "ab\n";
}

void tst_TextFiles::lineBreaks() {
    QFETCH(QString, widget);
    QFETCH(QString, crlf);
    QFETCH(QString, backToWidget);

    QCOMPARE(rw::paragraphsToCrLf(widget), crlf);
    QCOMPARE(rw::fromCrLf(crlf), backToWidget);
    // fromCrLf is also given the widget text, so it must handle lone CR and LF, not only CRLF.
    QCOMPARE(rw::fromCrLf(widget), backToWidget);

    // A shared text is left as it was.
    const QString shared = crlf;
    // shared holds the same implicitly shared data as crlf. Comparing crlf afterwards shows the
    // conversion detaches instead of changing the shared buffer in place.
    const QString converted = rw::fromCrLf(shared);
    QCOMPARE(shared, crlf);
    QCOMPARE(converted, backToWidget);
}

// bytes are what writeWorkingFile must put on disk. loaded is the text read back after fromCrLf,
// so LF and CRLF in the input both read back as LF.
void tst_TextFiles::writeAndRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("loaded");

    QTest::newRow("empty text gives an empty file") << QString() << QByteArray() << QString();
    QTest::newRow("widget breaks become crlf") << "a\nb\n" << QByteArray("a\r\nb\r\n") << "a\nb\n";
    QTest::newRow("crlf stays") << "a\r\nb" << QByteArray("a\r\nb") << "a\nb";
    QTest::newRow("gbk characters") << "你好\n世界" << QByteArray("\xC4\xE3\xBA\xC3\r\n\xCA\xC0\xBD\xE7")
                                    << "你好\n世界";
    // Characters GBK lacks must still make the round trip; the expected bytes hold them in full,
    // not as replacements.
    QTest::newRow("characters outside gbk survive")
        << QString::fromUtf8("€ \xF0\x9F\x98\x80") << QByteArray("\xA2\xE3 \x94\x39\xFC\x36")
        << QString::fromUtf8("€ \xF0\x9F\x98\x80");

    // At WriteStep - 1, the CR of the break, or the emoji's high surrogate, is the last character
    // of the first write step and its partner is the first of the next. At WriteStep, the whole
    // pair opens the second step. Either way the bytes must equal those of a single write.
    for (qsizetype at : {WriteStep - 1, WriteStep}) {
        const QString prefix(at, u'a');
        QTest::addRow("crlf at %lld", qlonglong(at))
            << prefix + "\r\nz" << QByteArray(at, 'a') + "\r\nz" << prefix + "\nz";
        QTest::addRow("surrogate pair at %lld", qlonglong(at))
            << prefix + QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray(at, 'a') + "\x94\x39\xFC\x36"
            << prefix + QString::fromUtf8("\xF0\x9F\x98\x80");
    }
}

void tst_TextFiles::writeAndRead() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, loaded);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("test.txt");
    // The file first holds longer content, so the test also shows that the write truncates it
    // rather than overwriting only its own length.
    QVERIFY(writeBytes(path, "an older and longer content"));

    QString error;
    QVERIFY2(rw::writeWorkingFile(path, text, &error), qPrintable(error));
    QCOMPARE(readBytes(path), bytes);

    // readWorkingFile keeps the CRLF that is on disk (see chinesePaths), so the comparison goes
    // through fromCrLf.
    const rw::WorkingFileRead read = rw::readWorkingFile(path);
    QCOMPARE(read.status, rw::FileReadStatus::Ok);
    QCOMPARE(rw::fromCrLf(read.text), loaded);
}

// Names in Chinese, and a space, in the folder and the file: written, read back and imported.
void tst_TextFiles::chinesePaths() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("正则 工作台")));
    const QString path = dir.filePath(QStringLiteral("正则 工作台/源文本.txt"));
    QString error;
    QVERIFY2(rw::writeWorkingFile(path, u"你好\n世界", &error), qPrintable(error));
    QCOMPARE(readBytes(path), QByteArray("\xC4\xE3\xBA\xC3\r\n\xCA\xC0\xBD\xE7"));
    // An empty reason from nonRegularReason marks a regular file, the case in which reading and
    // writing go ahead.
    QVERIFY(rw::nonRegularReason(path).isEmpty());
    const rw::WorkingFileRead read = rw::readWorkingFile(path);
    QCOMPARE(read.status, rw::FileReadStatus::Ok);
    // The read text keeps the file's CRLF; both readers return it unchanged.
    QCOMPARE(read.text, QStringLiteral("你好\r\n世界"));
    const std::optional<QString> imported = rw::readImportFile(path, &error);
    QVERIFY2(imported, qPrintable(error));
    QCOMPARE(*imported, QStringLiteral("你好\r\n世界"));
    // A missing file in a folder with a non-ASCII name must still be reported as Missing, not
    // Failed.
    QCOMPARE(rw::readWorkingFile(dir.filePath(QStringLiteral("正则 工作台/无此文件.txt"))).status,
             rw::FileReadStatus::Missing);
}

void tst_TextFiles::readStopsAtZeroByte() {
    QTemporaryDir dir;
    const QString path = dir.filePath("jl.txt");

    // The explicit length keeps the zero byte and the tail inside the QByteArray. The read stops
    // at the zero byte and keeps the CRLF before it.
    QVERIFY(writeBytes(path, QByteArray("\xC4\xE3\r\nb\0tail", 9)));
    QCOMPARE(rw::readWorkingFile(path).text, QString::fromUtf8("你\r\nb"));

    // A zero byte at the very start gives status Ok with empty text, not an error.
    QVERIFY(writeBytes(path, QByteArray("\0tail", 5)));
    const rw::WorkingFileRead read = rw::readWorkingFile(path);
    QCOMPARE(read.status, rw::FileReadStatus::Ok);
    QVERIFY(read.text.isEmpty());
}

void tst_TextFiles::readMissingAndUnreadable() {
    QTemporaryDir dir;

    const rw::WorkingFileRead missing = rw::readWorkingFile(dir.filePath("bds.txt"));
    QCOMPARE(missing.status, rw::FileReadStatus::Missing);
    QVERIFY(missing.text.isEmpty());

    // A directory at the path is Failed with a message, unlike an absent path, which is Missing.
    QVERIFY(QDir(dir.path()).mkdir("gz.txt"));
    const rw::WorkingFileRead failed = rw::readWorkingFile(dir.filePath("gz.txt"));
    QCOMPARE(failed.status, rw::FileReadStatus::Failed);
    QVERIFY(failed.text.isEmpty());
    QVERIFY(!failed.error.isEmpty());
}

void tst_TextFiles::writeOntoDirectoryFails() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("test.txt"));
    // The inner file is the witness that nothing under the directory was removed or replaced when
    // the write was refused.
    QVERIFY(writeBytes(dir.filePath("test.txt/inner"), "kept"));

    QString error;
    QVERIFY(!rw::writeWorkingFile(dir.filePath("test.txt"), u"text", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readBytes(dir.filePath("test.txt/inner")), QByteArray("kept"));

    // A missing parent folder also fails with a message; the writer does not create folders.
    QVERIFY(!rw::writeWorkingFile(dir.filePath("no such folder/test.txt"), u"text", &error));
    QVERIFY(!error.isEmpty());
}

void tst_TextFiles::failedWriteKeepsExistingFile() {
#ifdef Q_OS_WIN
    QSKIP("a file-size limit is a POSIX resource limit");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath("test.txt");
    QVERIFY(writeBytes(path, "previous content"));

    // A file-size limit makes the disk refuse the bytes even for root, like a full disk.
    rlimit previous{};
    // RLIMIT_FSIZE caps the size of any file this process writes. A write past rlim_cur fails with
    // EFBIG and raises SIGXFSZ, whose default action ends the process.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // 4096 bytes is far below the 100000 characters written, so the write has to fail partway
    // through.
    small.rlim_cur = 4096;
    QString error;
    bool written = true;
    {
        // The signal is ignored before the limit is lowered, so no write in between can end the
        // test process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The guard restores the limit and the old handler when the block ends, even if a check
        // inside it returns early, so later slots write without the limit.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, oldHandler);
        });
        written = rw::writeWorkingFile(path, QString(100000, u'x'), &error);
    }

    QVERIFY(!written);
    // The system's reason, not "Unknown error".
    QCOMPARE(error, QStringLiteral("File too large"));
    QCOMPARE(readBytes(path), QByteArray("previous content"));
    // The entry list, hidden files included, shows that no partial or temporary file is left
    // beside the original.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.txt"});
#endif
}

void tst_TextFiles::writeToFailingDevice() {
    // Three steps of text cannot fit in one step of capacity. Unbuffered makes each write go
    // straight to writeData, so the refusal reaches the writer.
    FailingDevice device(WriteStep);
    QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));

    QString error;
    QVERIFY(!rw::writeWorkingText(device, QString(3 * WriteStep, u'x'), &error));
    // The device's own error string must reach the caller unchanged.
    QCOMPARE(error, QStringLiteral("No space left on device"));
}

// The rows cover each way the encoding is chosen: a BOM for UTF-8 or either UTF-16 byte order,
// valid UTF-8 without a BOM, and GB18030 otherwise.
void tst_TextFiles::decodeImported_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << QByteArray("plain\r\ntext") << "plain\r\ntext";
    QTest::newRow("gb18030") << QByteArray("\xC4\xE3\xBA\xC3") << "你好";
    QTest::newRow("gb18030 four-byte sequence") << QByteArray("a\x94\x39\xFC\x36") << "a😀";
    QTest::newRow("utf-8 without bom") << QByteArray("a\xE4\xBD\xA0\xE5\xA5\xBD") << "a你好";
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF\xE4\xBD\xA0") << "你";
    // A BOM with nothing after it gives an empty text, not a BOM character.
    QTest::newRow("utf-8 bom only") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("utf-16le with bom") << QByteArray("\xFF\xFE"
                                                     "A\0`O\r\0\n\0",
                                                     10)
                                       << "A你\r\n";
    QTest::newRow("utf-16be with bom") << QByteArray("\xFE\xFF\0AO`", 6) << "A你";
    QTest::newRow("zero byte ends a text without bom") << QByteArray("ab\0cd", 5) << "ab";
    QTest::newRow("zero byte first") << QByteArray("\0abc", 4) << QString();
    QTest::newRow("zero byte ends gb18030") << QByteArray("\xC4\xE3\0\xBA\xC3", 5) << "你";
    QTest::newRow("invalid utf-8 that is gb18030") << QByteArray("ok \xD6\xD0\xCE\xC4") << "ok 中文";
    // The UTF-8 check only looks at bytes before the zero byte, so valid UTF-8 after it does not
    // change the choice.
    QTest::newRow("utf-8 bytes after the zero byte don't count")
        << QByteArray("\xC4\xE3\0\xE4\xBD\xA0", 6) << "你";

    // Validity is checked in steps: a character across a step boundary is still UTF-8, and a foreign
    // character far into the file still makes it GB18030.
    const QByteArray ascii(ValidateStep - 1, 'a');
    // ascii has ValidateStep - 1 bytes, so the three-byte character starts on the last byte of the
    // first step and ends two bytes into the second.
    QTest::newRow("utf-8 character across a step")
        << ascii + "\xE4\xBD\xA0" << QString::fromLatin1(ascii) + QString::fromUtf8("你");
    // One more 'a' fills the first step with ASCII, and the foreign bytes start the second step;
    // they must still decide the whole text.
    QTest::newRow("gb18030 after a step of ascii")
        << ascii + "a\xC4\xE3" << QString::fromLatin1(ascii) + QString::fromUtf8("a你");
}

void tst_TextFiles::decodeImported() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    QCOMPARE(rw::decodeImported(bytes), text);
}

void tst_TextFiles::readImportFile() {
    QTemporaryDir dir;
    QString error;

    // A missing file and a directory both give nullopt with a message.
    QVERIFY(!rw::readImportFile(dir.filePath("missing.txt"), &error));
    QVERIFY(!error.isEmpty());

    error.clear();
    QVERIFY(!rw::readImportFile(dir.path(), &error));
    QVERIFY(!error.isEmpty());

    const QString path = dir.filePath("any.log");
    // After a UTF-16LE BOM, a zero code unit is an ordinary character; the zero-byte cutoff
    // applies only to texts without a BOM.
    QVERIFY(writeBytes(path, QByteArray("\xFF\xFE"
                                        "a\0\0\0b\0",
                                        8)));
    const std::optional<QString> text = rw::readImportFile(path, &error);
    QVERIFY(text);
    QCOMPARE(*text, QString::fromUtf16(u"a\0b", 3));

    // An empty file is a present, empty text, not a failure; the error pointer can be left out.
    QVERIFY(writeBytes(path, QByteArray()));
    const std::optional<QString> empty = rw::readImportFile(path);
    QVERIFY(empty);
    QVERIFY(empty->isEmpty());
}

// Each row makes something at the path and gives the reason both readers must report, or an empty
// reason when the file is to be read.
void tst_TextFiles::onlyRegularFilesAreRead_data() {
    QTest::addColumn<Kind>("make");
    QTest::addColumn<QString>("reason"); // empty: the file is read
    const auto bytes = [](const QByteArray &content) {
        return Kind([content](const QString &path) { return writeBytes(path, content); });
    };
    const auto link = [](const QString &target) {
        return Kind([target](const QString &path) { return QFile::link(target, path); });
    };
    QTest::newRow("regular file") << bytes("abc") << QString();
    QTest::newRow("directory") << Kind([](const QString &path) { return QDir().mkdir(path); })
                               << "is a directory";
    // Sparse: it takes no disk space, and reading it would take a gigabyte of memory.
    QTest::newRow("above the limit") << Kind([](const QString &path) {
        QFile file(path);
        // resize makes the file one byte over kMaxTextFileBytes without writing data; the reason
        // quotes that exact size.
        return file.open(QIODevice::WriteOnly) && file.resize(rw::kMaxTextFileBytes + 1);
    }) << QStringLiteral("is too large: %1 bytes").arg(rw::kMaxTextFileBytes + 1);
#ifndef Q_OS_WIN
    // A symlink to a regular file is followed and read like one.
    QTest::newRow("symlink to a regular file") << link(QStringLiteral("/etc/hostname")) << QString();
    QTest::newRow("fifo") << Kind([](const QString &path) {
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }) << "is a FIFO, not a regular file";
    // A symlink is judged by its target: reading /dev/zero would never end, so it is refused as a
    // character device.
    QTest::newRow("symlink to /dev/zero")
        << link(QStringLiteral("/dev/zero")) << "is a character device, not a regular file";
    QTest::newRow("socket") << Kind([](const QString &path) {
        // Binding a Unix socket creates a socket file at the path. The file stays after close,
        // which is all the row needs.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }) << "is a socket, not a regular file";
#else
    // link is only used in the POSIX rows.
    Q_UNUSED(link);
#endif
}

void tst_TextFiles::onlyRegularFilesAreRead() {
    QFETCH(Kind, make);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("test.txt");
    QVERIFY(make(path));

    const rw::WorkingFileRead working = rw::readWorkingFile(path);
    QString importError;
    const std::optional<QString> imported = rw::readImportFile(path, &importError);
    // With an empty reason, both readers succeed and nonRegularReason agrees.
    if (reason.isEmpty()) {
        QCOMPARE(working.status, rw::FileReadStatus::Ok);
        QVERIFY(imported);
        QVERIFY(rw::nonRegularReason(path).isEmpty());
        return;
    }
    QCOMPARE(working.status, rw::FileReadStatus::Failed);
    QVERIFY(working.text.isEmpty());
    QVERIFY(!imported);
    // Both messages start with the path and contain the reason, so they say which file failed and
    // why.
    for (const QString &error : {working.error, importError}) {
        QVERIFY2(error.startsWith(path), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
    // Nothing is written over it either (a too large file is a regular one, and may be replaced).
    QString writeError;
    // QFileInfo::isFile follows symlinks, so the /dev/zero link takes the else branch and must
    // refuse the write with the same reason.
    if (QFileInfo(path).isFile()) {
        QVERIFY(rw::nonRegularReason(path).isEmpty());
    } else {
        QVERIFY(!rw::writeWorkingFile(path, u"text", &writeError));
        QVERIFY2(writeError.contains(reason), qPrintable(writeError));
    }
}

void tst_TextFiles::readsUpToTheLimit() {
    QTemporaryDir dir;
    const QString path = dir.filePath("jl.txt");
    QVERIFY(writeBytes(path, "0123456789"));
    // A limit equal to the size is accepted. One byte less fails with no partial bytes and a
    // message giving both sizes.
    QCOMPARE(rw::readRegularFile(path, 10).bytes, QByteArray("0123456789"));
    const rw::FileBytes over = rw::readRegularFile(path, 9);
    QCOMPARE(over.status, rw::FileReadStatus::Failed);
    QVERIFY(over.bytes.isEmpty());
    QVERIFY2(over.error.contains("10 bytes (the limit is 9 bytes)"), qPrintable(over.error));
#ifdef Q_OS_LINUX
    // A file that reports no size is still read to its end, and still bounded.
    QCOMPARE(rw::readRegularFile(QStringLiteral("/proc/self/comm")).bytes, QByteArray("tst_textfiles\n"));
    // The process name read here is 14 bytes long, so a limit of 5 has to fail even though the
    // file reports no size.
    QCOMPARE(rw::readRegularFile(QStringLiteral("/proc/self/comm"), 5).status, rw::FileReadStatus::Failed);
#endif
    // The one-argument form uses the default limit; a missing path is Missing, not Failed.
    QCOMPARE(rw::readRegularFile(dir.filePath("missing")).status, rw::FileReadStatus::Missing);
}

// Each row ends partway through a character. The cut sequence becomes U+FFFD, and a byte that is a
// whole character by itself comes out as that character, as in "two of four bytes".
void tst_TextFiles::truncatedTails_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("working"); // through the working files' decoder, else the import's
    QTest::addColumn<QString>("text");
    const QString fffd(QChar::ReplacementCharacter);
    QTest::newRow("gb18030 lead byte") << QByteArray("ab\x81") << true << "ab" + fffd;
    QTest::newRow("gb18030 two of four bytes") << QByteArray("ab\x81\x30") << true << "ab" + fffd + "0";
    QTest::newRow("gb18030 three of four bytes")
        << QByteArray("ab\x81\x30\x81") << true << "ab" + fffd + "0" + fffd;
    QTest::newRow("gb18030 complete")
        << QByteArray("ab\x81\x30\x81\x30") << true << QStringLiteral("ab\u0080");
    // working chooses decodeWorkingBytes; otherwise decodeImported guesses the encoding first.
    QTest::newRow("import, gb18030 lead byte") << QByteArray("\xC4\xE3\x81") << false << "你" + fffd;
    QTest::newRow("utf-8 cut after utf-8 text") << QByteArray("\xE4\xBD\xA0\xE4\xB8") << false << "你" + fffd;
    QTest::newRow("utf-8 with bom, cut") << QByteArray("\xEF\xBB\xBF"
                                                       "a\xF0\x9F\x98")
                                         << false << "a" + fffd;
    // After plain ASCII the two bytes are a whole GB18030 character.
    QTest::newRow("ascii then a gb18030 character")
        << QByteArray("ab\xE4\xB8") << false << QStringLiteral("ab涓");
    // An odd byte left after the last whole UTF-16 unit becomes a single U+FFFD.
    QTest::newRow("utf-16le odd last byte") << QByteArray("\xFF\xFE"
                                                          "a\0b",
                                                          5)
                                            << false << "a" + fffd;
    QTest::newRow("utf-16be odd last byte") << QByteArray("\xFE\xFF\0a\0", 5) << false << "a" + fffd;
}

void tst_TextFiles::truncatedTails() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, working);
    QFETCH(QString, text);
    QCOMPARE(working ? rw::decodeWorkingBytes(bytes) : rw::decodeImported(bytes), text);
}

void tst_TextFiles::firstScreenOfABigFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("imported"); // decoded as an import, else as a working file
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("lastLine"); // of the whole text, when it matters
    // limit is the most firstScreen may read; noLimit passes kMaxTextFileBytes. shown says whether
    // a first screen is offered at all, and a file of exactly kFirstScreenAfter bytes gets none.
    const qint64 noLimit = rw::kMaxTextFileBytes;
    QTest::newRow("no bigger than the threshold")
        << QByteArray(rw::kFirstScreenAfter, 'a') << true << noLimit << false << QString();
    QTest::newRow("lines, imported UTF-8")
        << QByteArray("ab \xE4\xB8\xAD\r\n").repeated(900'000) << true << noLimit << true << QString();
    QTest::newRow("lines, working file")
        << QByteArray("ab \xD6\xD0\r\n").repeated(900'000) << false << noLimit << true << QString();
    // One line: the read ends inside a character, which must not show as a broken one.
    QTest::newRow("one line of emoji, UTF-8")
        << QByteArray("x\xF0\x9F\x98\x80").repeated(1'000'000) << true << noLimit << true << QString();
    QTest::newRow("one line, GB18030 cut in a character")
        << (QByteArray("x") + QByteArray("\xD6\xD0").repeated(2'500'000)) << false << noLimit << true << QString();
    // The file is above the threshold, but the limit is one byte short of its size, so no first
    // screen is offered.
    QTest::newRow("bigger than a whole read takes")
        << QByteArray(rw::kFirstScreenAfter + 10, 'a') << true << rw::kFirstScreenAfter + 9 << false << QString();
    // The whole is decoded in the first screen's guess, though it alone would decode in either.
    QTest::newRow("GB18030 first screen, UTF-8 further on")
        << QByteArray("ab \xD6\xD0\r\n").repeated(100'000) + QByteArray("ab \xC3\xA9\r\n").repeated(600'000)
        << true << noLimit << true << QStringLiteral("ab 茅\r\n");
    // Plain ASCII reads the same either way and leaves the guess to the whole.
    QTest::newRow("ASCII first screen, GB18030 further on")
        << QByteArray("abc\r\n").repeated(100'000) + QByteArray("ab \xD6\xD0\r\n").repeated(600'000) << true
        << noLimit << true << QStringLiteral("ab 中\r\n");
    QTest::newRow("ASCII first screen, UTF-8 further on")
        << QByteArray("abc\r\n").repeated(100'000) + QByteArray("ab \xE4\xB8\xAD\r\n").repeated(600'000) << true
        << noLimit << true << QStringLiteral("ab 中\r\n");
}

// The first screen is whole lines (or one line's whole characters) of the very text the whole read gives.
void tst_TextFiles::firstScreenOfABigFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, imported);
    QFETCH(qint64, limit);
    QFETCH(bool, shown);
    QFETCH(QString, lastLine);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // An import guesses the encoding once, for the first screen and the whole (as the importer does).
    rw::ImportDecoding decoding;
    // The lambda captures decoding by reference, so the guess decodeBeginning makes is the one
    // decodeWhole uses below. A working file needs no such state and goes straight to
    // decodeWorkingBytes.
    const std::function<QString(QByteArrayView)> decode =
        imported ? std::function<QString(QByteArrayView)>(
                       [&decoding](QByteArrayView b) { return decoding.decodeBeginning(b); })
                 : rw::decodeWorkingBytes;
    const std::optional<QString> first = rw::firstScreen(path, decode, limit);
    QCOMPARE(first.has_value(), shown);
    // A directory never gets a first screen, whatever the limit.
    QVERIFY(!rw::firstScreen(dir.path(), decode, limit));
    if (!shown)
        return;
    const QString whole = imported ? decoding.decodeWhole(bytes) : rw::decodeWorkingBytes(bytes);
    // lastLine checks that the later lines were decoded in the encoding the row expects.
    if (!lastLine.isEmpty())
        QCOMPARE(whole.right(lastLine.size()), lastLine);
    QVERIFY(!first->isEmpty());
    // The first screen must be at most kFirstScreenBytes characters long and a prefix of the whole
    // text. It must contain no replacement character and not end on a high surrogate.
    QVERIFY(first->size() <= rw::kFirstScreenBytes);
    QVERIFY(whole.startsWith(*first));
    QVERIFY(!first->contains(QChar::ReplacementCharacter));
    QVERIFY(!first->back().isHighSurrogate());
    // If the whole text has a line break within the first screen's length plus one, the first
    // screen ends with a break, so it is cut at a line end and not partway through a line.
    if (whole.left(first->size() + 1).contains(u'\n'))
        QVERIFY(first->endsWith(u'\n'));
}

// A beginning that is UTF-8 only by chance: the GB18030 bytes further on overrule its guess rather than
// come out as U+FFFD, and the whole reads as it would on its own.
void tst_TextFiles::aChanceUtf8BeginningIsOverruled() {
    const QByteArray beginning = QByteArray("ab \xC3\xA9\r\n").repeated(100'000);
    const QByteArray bytes = beginning + QByteArray("ab \xD6\xD0\r\n").repeated(600'000);
    rw::ImportDecoding decoding;
    // decodeBeginning sees only the beginning, which is valid UTF-8, and decodes it as UTF-8.
    QVERIFY(decoding.decodeBeginning(beginning).startsWith(QStringLiteral("ab é\r\n")));
    // decodeWhole sees the GB18030 lines further on and decodes everything in GB18030, the
    // beginning included, so its first line differs from decodeBeginning's.
    const QString whole = decoding.decodeWhole(bytes);
    QVERIFY(!whole.contains(QChar::ReplacementCharacter));
    QVERIFY(whole.startsWith(QStringLiteral("ab 茅\r\n")));
    QVERIFY(whole.endsWith(QStringLiteral("ab 中\r\n")));
}

QTEST_GUILESS_MAIN(tst_TextFiles)
#include "tst_textfiles.moc"
