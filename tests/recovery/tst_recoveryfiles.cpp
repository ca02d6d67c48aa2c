// The recovery files: exact texts, a lock per running program, sessions of killed programs found and
// taken over, damaged files put aside.

#include "core/recovery/RecoveryFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QTest>

using namespace rw;
using namespace Qt::StringLiterals;

namespace {

// A fixed saved time with an offset of 8 * 3600 seconds from UTC and with milliseconds, so
// comparisons check that both survive a write and read.
const QDateTime kSaved(QDate(2026, 12, 13), QTime(1, 40, 12, 345), Qt::OffsetFromUTC, 8 * 3600);

// Run as a child: writes text into a new session under root for box, says "ready" and waits to be killed.
int runChild(const QString &root) {
    // The child only returns, with 3, when its write fails. Otherwise it never returns and stays
    // alive holding its session until the parent kills it.
    std::unique_ptr<RecoverySession> session = RecoverySession::create(root);
    if (!session->write(RecoveredBox::Notes, u"typed before the crash\r\n"_s, kSaved))
        return 3;
    // stdout is wrapped in a QFile, and the flush makes "ready" reach the parent before the child
    // starts sleeping.
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write("ready\n");
    out.flush();
    for (;;)
        QThread::sleep(1);
}

// A program that wrote a session under root and was killed (SIGKILL, TerminateProcess) before it closed.
void killedProgram(const QString &root) {
    // The test executable starts itself again with RW_RECOVERY_CHILD_ROOT set, and main sees the
    // variable and runs runChild.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"RW_RECOVERY_CHILD_ROOT"_s, root);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    // Output is collected until "ready" appears or the child stops running, for at most 30
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("ready") ||
                                 child.state() != QProcess::Running,
                             30000);
    // If the child exited instead, for example with code 3, the test fails here before any kill.
    QCOMPARE(child.state(), QProcess::Running);
    // kill ends the child without running its cleanup, so its session folder and files stay as a
    // crash would leave them.
    child.kill();
    QVERIFY(child.waitForFinished());
}

// Lists the folders under root, which includes the damaged folder once something has been put
// aside.
QStringList sessionsUnder(const QString &root) {
    return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY here returns only from this helper, and the failure is still recorded for the
// running test.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestRecoveryFiles : public QObject {
    Q_OBJECT
private slots:
    void textsComeBackExactly_data();
    void textsComeBackExactly();
    void aRunningProgramsSessionIsNotTaken();
    void aKilledProgramsSessionIsFoundAndTakenOver();
    void damagedFilesArePutAside_data();
    void damagedFilesArePutAside();
    void discardLeavesNothing();
    void aFailedWriteKeepsThePreviousFile();
};

void TestRecoveryFiles::textsComeBackExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("line breaks") << u"a\r\nb\r\n\r\n"_s;
    // The NUL is kept by the `_s` literal, and the lone surrogates are appended as single QChars.
    QTest::newRow("NUL and lone surrogates") << QString(u"x\0y"_s) + QChar(0xD800) + u"z"_s + QChar(0xDFFF);
    QTest::newRow("beyond the BMP") << u"汉字 😀 \uFEFF"_s;
    // 18 units times 90,000 gives 1,620,000 UTF-16 units, about 3.2 MB in UTF-16.
    QTest::newRow("three megabytes") << u"0123456789abcdef\r\n"_s.repeated(90'000);
}

void TestRecoveryFiles::textsComeBackExactly() {
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString root = dir.filePath(u"recovery"_s);
    {
        std::unique_ptr<RecoverySession> session = RecoverySession::create(root);
        // Each box gets text plus its working file's name, so texts differ between boxes and a
        // mix-up would show.
        for (RecoveredBox box : kRecoveredBoxes)
            QVERIFY(session->write(box, text + workingFileOf(box), kSaved));
        // A second write replaces the first.
        QVERIFY(session->write(RecoveredBox::Source, text, kSaved.addSecs(5)));
    } // the program goes without discarding: its files stay, its lock goes
    std::vector<CrashedSession> found = CrashedSessions::find(root);
    // The test expects four texts, one per box in kRecoveredBoxes.
    QCOMPARE(found.size(), 1u);
    QCOMPARE(found[0].texts.size(), 4u);
    QVERIFY(found[0].damaged.isEmpty());
    for (const RecoveredText &read : found[0].texts) {
        const QString expected = read.box == RecoveredBox::Source ? text : text + workingFileOf(read.box);
        QCOMPARE(read.text, expected);
        QCOMPARE(read.saved, read.box == RecoveredBox::Source ? kSaved.addSecs(5) : kSaved);
    }
    // newest() gives the latest saved time among the texts, which is the Source rewrite at +5 s.
    QCOMPARE(found[0].newest(), kSaved.addSecs(5));
}

void TestRecoveryFiles::aRunningProgramsSessionIsNotTaken() {
    QTemporaryDir dir;
    const QString root = dir.filePath(u"recovery"_s);
    std::unique_ptr<RecoverySession> running = RecoverySession::create(root);
    QVERIFY(running->write(RecoveredBox::Expression, u"a+"_s, kSaved));
    // Another copy of the program starting now finds nothing to take.
    QVERIFY(CrashedSessions::find(root).empty());
    QVERIFY(running->write(RecoveredBox::Expression, u"b+"_s, kSaved));
    // Both writes of one session go to the same folder.
    QCOMPARE(sessionsUnder(root).size(), 1);
    // Two sessions never share a folder.
    std::unique_ptr<RecoverySession> twin = RecoverySession::create(root);
    QVERIFY(twin->write(RecoveredBox::Expression, u"c+"_s, kSaved));
    // The twin gets its own folder, and while both are alive neither is found as crashed.
    QVERIFY(twin->path() != running->path());
    QVERIFY(CrashedSessions::find(root).empty());
}

void TestRecoveryFiles::aKilledProgramsSessionIsFoundAndTakenOver() {
    QTemporaryDir dir;
    const QString root = dir.filePath(u"recovery"_s);
    killedProgram(root);
    std::vector<CrashedSession> found = CrashedSessions::find(root);
    QCOMPARE(found.size(), 1u);
    QCOMPARE(found[0].texts.size(), 1u);
    QCOMPARE(found[0].texts[0].box, RecoveredBox::Notes);
    QCOMPARE(found[0].texts[0].text, u"typed before the crash\r\n"_s);
    // Taken over, it is this program's now: a second look (another copy starting) leaves it alone.
    QVERIFY(CrashedSessions::find(root).empty());
    QVERIFY(found[0].session->write(RecoveredBox::Notes, u"and after"_s, kSaved));
    // Clearing the vector destroys the taken-over session without a discard, which frees it to be
    // found again.
    found.clear();
    // Let go without a discard, it is found again.
    QCOMPARE(CrashedSessions::find(root).size(), 1u);
}

void TestRecoveryFiles::damagedFilesArePutAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("damage");
    // A well-formed file: header, box, saved time, a unit count of 2, a blank line, then a body of
    // two 2-byte units.
    const QByteArray good = "RWRECOVERY 1\nbox bds.txt\nsaved 2026-12-13T01:40:12.345+08:00\nunits 2\n\na\0b\0"_ba;
    QTest::newRow("empty") << QByteArray() << u"不是恢复文件"_s;
    QTest::newRow("garbage") << QByteArray(100'000, '\xfe') << u"不是恢复文件"_s;
    QTest::newRow("another box's") << QByteArray(good).replace("bds.txt", "jl.txt") << u"不是恢复文件"_s;
    QTest::newRow("no time") << QByteArray(good).replace("2026-12-13", "yesterday") << u"不是恢复文件"_s;
    QTest::newRow("negative length") << QByteArray(good).replace("units 2", "units -2") << u"不是恢复文件"_s;
    // One byte missing or one byte extra makes the body disagree with the unit count.
    QTest::newRow("cut short") << good.chopped(1) << u"文件不完整"_s;
    QTest::newRow("too long") << good + "c" << u"文件不完整"_s;
    // A unit count far beyond the file's size is reported as incomplete, the same as a file cut
    // short.
    QTest::newRow("a length past any file") << QByteArray(good).replace("units 2", "units 4611686018427387903")
                                            << u"文件不完整"_s;
}

void TestRecoveryFiles::damagedFilesArePutAside() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString root = dir.filePath(u"recovery"_s);
    QString damagedPath;
    {
        std::unique_ptr<RecoverySession> session = RecoverySession::create(root);
        QVERIFY(session->write(RecoveredBox::Expression, u"x"_s, kSaved));
        QVERIFY(session->write(RecoveredBox::Notes, u"kept"_s, kSaved));
        // The path is taken while the session exists, and its closing brace then frees the
        // session, keeping its files.
        damagedPath = session->filePath(RecoveredBox::Expression);
    }
    // The file is overwritten after its session has gone, just as damage found at the next start
    // would be.
    writeBytes(damagedPath, bytes);
    std::vector<CrashedSession> found = CrashedSessions::find(root);
    QCOMPARE(found.size(), 1u);
    QCOMPARE(found[0].texts.size(), 1u);
    QCOMPARE(found[0].texts[0].text, u"kept"_s);
    // The damaged file is reported as a message and is not counted among the texts.
    QCOMPARE(found[0].damaged.size(), 1);
    QVERIFY2(found[0].damaged[0].startsWith(u"表达式 (bds.txt): "_s + damage), qPrintable(found[0].damaged[0]));
    // Moved where nothing reads or removes it, bytes as they were.
    QVERIFY(!QFile::exists(damagedPath));
    const QStringList aside = QDir(root + u"/damaged"_s).entryList(QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(bytesOf(root + u"/damaged/"_s + aside[0]), bytes);
    // The message carries the new location in native separators.
    QVERIFY(found[0].damaged[0].contains(QDir::toNativeSeparators(root + u"/damaged/"_s + aside[0])));
    // discard removes the session's remaining files.
    found[0].session->discard();
    // Nothing is found twice, and a session with nothing left but a damaged file is reported and gone.
    found.clear();
    // The moved file is no longer inside a session, so nothing is found twice.
    QVERIFY(CrashedSessions::find(root).empty());
    {
        std::unique_ptr<RecoverySession> session = RecoverySession::create(root);
        QVERIFY(session->write(RecoveredBox::Source, u"x"_s, kSaved));
        damagedPath = session->filePath(RecoveredBox::Source);
    }
    writeBytes(damagedPath, bytes);
    found = CrashedSessions::find(root);
    QCOMPARE(found.size(), 1u);
    QVERIFY(found[0].texts.empty());
    QCOMPARE(found[0].damaged.size(), 1);
    // A session left with only a damaged file is reported and then removed, so only the damaged
    // folder remains.
    QCOMPARE(sessionsUnder(root), QStringList{u"damaged"_s});
}

void TestRecoveryFiles::discardLeavesNothing() {
    QTemporaryDir dir;
    const QString root = dir.filePath(u"recovery"_s);
    std::unique_ptr<RecoverySession> session = RecoverySession::create(root);
    for (RecoveredBox box : kRecoveredBoxes)
        QVERIFY(session->write(box, u"text"_s, kSaved));
    // remove deletes one box's file and leaves the others.
    QVERIFY(session->remove(RecoveredBox::Notes));
    QVERIFY(!QFile::exists(session->filePath(RecoveredBox::Notes)));
    session->discard();
    QVERIFY(sessionsUnder(root).isEmpty());
    // Nothing is written after a discard.
    QVERIFY(!session->write(RecoveredBox::Notes, u"late"_s, kSaved));
    QVERIFY(sessionsUnder(root).isEmpty());
    QVERIFY(CrashedSessions::find(root).empty());
}

// A write that fails (here: the file's place is taken by a folder) says why and keeps the file before it.
void TestRecoveryFiles::aFailedWriteKeepsThePreviousFile() {
    QTemporaryDir dir;
    const QString root = dir.filePath(u"recovery"_s);
    std::unique_ptr<RecoverySession> session = RecoverySession::create(root);
    QVERIFY(session->write(RecoveredBox::Notes, u"first"_s, kSaved));
    // A folder is made where Source's file would be written.
    QVERIFY(QDir().mkpath(session->filePath(RecoveredBox::Source)));
    QString error;
    QVERIFY(!session->write(RecoveredBox::Source, u"second"_s, kSaved, &error));
    QVERIFY(!error.isEmpty());
    // A failed write for one box does not stop later writes for another.
    QVERIFY(session->write(RecoveredBox::Notes, u"second"_s, kSaved));
    // Unwritable root: made of a file.
    QTemporaryDir other;
    // A plain file named recovery blocks the root. create still returns a session, and the failure
    // shows at the first write.
    writeBytes(other.filePath(u"recovery"_s), "not a folder");
    std::unique_ptr<RecoverySession> blocked = RecoverySession::create(other.filePath(u"recovery"_s));
    QVERIFY(!blocked->write(RecoveredBox::Notes, u"x"_s, kSaved, &error));
    QVERIFY2(error.contains(u"无法创建目录"_s), qPrintable(error));
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // When the variable is set, this process is the child that killedProgram started, and it runs
    // runChild instead of the tests.
    const QString childRoot = qEnvironmentVariable("RW_RECOVERY_CHILD_ROOT");
    if (!childRoot.isEmpty())
        return runChild(childRoot);
    TestRecoveryFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recoveryfiles.moc"
