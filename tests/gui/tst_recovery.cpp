// What is typed survives a crash: a program killed after typing in a box offers the text back at the next
// start (恢复) or deletes it (丢弃); a confirmed close leaves no recovery files; damaged files, a twin
// program and a full disk neither crash the program nor touch the working files.

#include "ScriptedDialogs.h"
#include "TestWindow.h"
#include "app/MainWindowUi.h"
#include "core/recovery/RecoveryFiles.h"
#include "core/rules/BuiltInRules.h"
#include "core/rules/RulesCodec.h"
#include "core/tasks/TaskPool.h"
#include "core/text/Gb18030.h"
#include "files/WorkingFiles.h"
#include "pattern/PatternOwner.h"
#include "platform/AppContext.h"
#include "recovery/RecoveryController.h"
#include "rules/RulesController.h"
#include "rules/RulesModel.h"
#include "textbox/TextEditor.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

using namespace rw;
using namespace Qt::StringLiterals;

namespace {

// What the child types into each box, and what the box then shows.
struct Typing {
    QString box;   // "expression", "notes", "source", "rules"
    QString typed; // keys typed (rules: the first rule's new name)
};

const QByteArray kExpressionFile = "(\\d+)-old";
const QByteArray kNotesFile = "notes as saved";
const QByteArray kSourceFile = "source as saved\r\nline 2";

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeWorkingFiles(const QString &dir) {
    writeBytes(QDir(dir).filePath(u"bds.txt"_s), kExpressionFile);
    writeBytes(QDir(dir).filePath(u"jl.txt"_s), kNotesFile);
    writeBytes(QDir(dir).filePath(u"test.txt"_s), kSourceFile);
    writeBytes(QDir(dir).filePath(u"gz.txt"_s), toGb18030(builtInRulesText()));
}

// Every file under dir with its bytes, to tell that nothing of it changed.
QMap<QString, QByteArray> workingFilesIn(const QString &dir) {
    QMap<QString, QByteArray> files;
    for (const QString &name : {u"bds.txt"_s, u"jl.txt"_s, u"test.txt"_s, u"gz.txt"_s})
        files.insert(name, readBytes(QDir(dir).filePath(name)));
    return files;
}

// The recovery files under the program directory.
QStringList recoveryFiles(const QString &dir) {
    QStringList found;
    QDirIterator it(QDir(dir).filePath(u"recovery"_s), {u"*.recovery"_s}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(dir).relativeFilePath(it.next());
    return found;
}

bool hasRecoveryFileOf(const QString &dir, const QString &workingFile) {
    for (const QString &file : recoveryFiles(dir)) {
        if (file.endsWith(workingFile + u".recovery"_s))
            return true;
    }
    return false;
}

QWidget *boxOf(MainWindow &window, const QString &box) {
    MainWindowUi &ui = window.ui();
    if (box == u"expression")
        return ui.expression;
    if (box == u"notes")
        return ui.notes;
    return ui.sourceText;
}

QString workingFileOf(const QString &box) {
    if (box == u"expression")
        return u"bds.txt"_s;
    if (box == u"notes")
        return u"jl.txt"_s;
    if (box == u"source")
        return u"test.txt"_s;
    return u"gz.txt"_s;
}

// Types into the box as a user does (the rules list: an edit of the first rule's name).
void type(MainWindow &window, const Typing &typing) {
    if (typing.box == u"rules") {
        RulesModel *model = window.rulesController()->model();
        model->setData(model->index(0, 0), typing.typed);
        return;
    }
    QWidget *box = boxOf(window, typing.box);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    const QStringList lines = typing.typed.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, lines[i]);
    }
}

QString shown(MainWindow &window, const QString &box) {
    if (box == u"rules")
        return window.rulesController()->rules().value(0).name;
    if (box == u"source")
        return window.ui().sourceText->toPlainText();
    return static_cast<QPlainTextEdit *>(boxOf(window, box))->toPlainText();
}

// The child process: a program over dir that has the typing typed, waits for its recovery file, says
// "ready" and waits to be killed.
int runChild(const QString &dir, const Typing &typing) {
    TaskPool pool;
    ScriptedDialogs dialogs;
    QTemporaryDir desktop;
    AppContext context{dialogs, dir, desktop.path()};
    MainWindow window(context);
    window.show();
    if (!QTest::qWaitFor([&] { return !window.workingFiles()->isLoading(); }, 60000))
        return 3;
    type(window, typing);
    if (!QTest::qWaitFor([&] { return hasRecoveryFileOf(dir, workingFileOf(typing.box)); }, 60000))
        return 4;
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write("ready\n");
    out.flush();
    for (;;)
        QTest::qWait(1000);
}

// Runs a program over dir that types and is then killed (SIGKILL on Linux, TerminateProcess on Windows).
void typeAndKill(const QString &dir, const Typing &typing) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"RW_RECOVERY_CHILD_DIR"_s, dir);
    env.insert(u"RW_RECOVERY_CHILD_BOX"_s, typing.box);
    env.insert(u"RW_RECOVERY_CHILD_TYPED"_s, typing.typed);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("ready") ||
                                 child.state() != QProcess::Running,
                             120000);
    QVERIFY2(child.state() == QProcess::Running, qPrintable(u"the child ended with %1"_s.arg(child.exitCode())));
    child.kill();
    QVERIFY(child.waitForFinished());
}

// Closes the window with Yes to "是否关闭本工具?"; true when it closed.
bool confirmClose(TestWindow &t) {
    t.dialogs.yesNo.push_back(true);
    t.window().close();
    if (!QTest::qWaitFor([&] { return !t.window().workingFiles()->isSaving(); }, 60000))
        return false;
    t.settle();
    return !t.window().isVisible();
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private slots:
    void killedAfterTyping_data();
    void killedAfterTyping();
    void confirmedCloseLeavesNothing();
    void aDamagedFileIsToldAndSetAside();
    void twoCopiesKeepTheirOwn();
    void aFullDiskIsToldAndTouchesNothing();
};

void TestRecovery::killedAfterTyping_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("recover");
    QTest::addColumn<QString>("title");
    const std::tuple<const char *, QString, QString> boxes[] = {
        {"expression", u"|new"_s, u"表达式"_s},
        {"notes", u" and more"_s, u"记录"_s},
        {"source", u"\nline 3 typed"_s, u"源文本"_s},
        {"rules", u"renamed rule"_s, u"规则列表"_s},
    };
    for (const auto &[box, typed, title] : boxes) {
        QTest::addRow("%s, 恢复", box) << QString::fromLatin1(box) << typed << true << title;
        QTest::addRow("%s, 丢弃", box) << QString::fromLatin1(box) << typed << false << title;
    }
}

void TestRecovery::killedAfterTyping() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, recover);
    QFETCH(QString, title);
    QMap<QString, QByteArray> saved;
    TestWindow t([&](TestWindow &t) {
        writeWorkingFiles(t.programDir.path());
        typeAndKill(t.programDir.path(), Typing{box, typed});
        saved = workingFilesIn(t.programDir.path());
        t.dialogs.choices.push_back(recover);
    });
    QVERIFY(!QTest::currentTestFailed());
    // Asked once the working files are in, with the box and when its text was written.
    QTRY_VERIFY(!t.dialogs.asked.isEmpty());
    const ScriptedDialogs::Asked &asked = t.dialogs.asked.constFirst();
    QCOMPARE(asked.kind, u"choice"_s);
    QCOMPARE(asked.caption, u"恢复/丢弃"_s);
    QVERIFY2(asked.text.contains(title + u" (保存于 "_s), qPrintable(asked.text));
    QCOMPARE(t.dialogs.asked.size(), 1);

    const QString asSaved = box == u"expression" ? QString::fromLatin1(kExpressionFile)
                            : box == u"notes"    ? QString::fromLatin1(kNotesFile)
                            : box == u"source"   ? u"source as saved\nline 2"_s
                                                 : parseRules(builtInRulesText()).value(0).name;
    const QString expected = !recover ? asSaved : box == u"rules" ? typed : asSaved + typed;
    QTRY_COMPARE(shown(t.window(), box), expected);
    t.settle();
    // The working files are as they were; the recovery files are this program's now, or gone.
    QCOMPARE(workingFilesIn(t.programDir.path()), saved);
    QCOMPARE(hasRecoveryFileOf(t.programDir.path(), workingFileOf(box)), recover);
    if (!recover)
        QVERIFY(recoveryFiles(t.programDir.path()).isEmpty());
    // Nothing is asked at the next start of a program that closed as it should.
    QVERIFY(confirmClose(t));
    QVERIFY(recoveryFiles(t.programDir.path()).isEmpty());
    if (recover)
        QVERIFY(workingFilesIn(t.programDir.path()) != saved);
}

void TestRecovery::confirmedCloseLeavesNothing() {
    TestWindow t([](TestWindow &t) { writeWorkingFiles(t.programDir.path()); });
    t.settle();
    QVERIFY(recoveryFiles(t.programDir.path()).isEmpty());
    type(t.window(), {u"notes"_s, u" typed"_s});
    type(t.window(), {u"source"_s, u" typed"_s});
    // Written within a few seconds of the edit, on a worker.
    QTRY_VERIFY_WITH_TIMEOUT(hasRecoveryFileOf(t.programDir.path(), u"jl.txt"_s) &&
                                 hasRecoveryFileOf(t.programDir.path(), u"test.txt"_s),
                             RecoveryController::writeDelayMillis + 8000);
    const QMap<QString, QByteArray> before = workingFilesIn(t.programDir.path());
    // Undone, the box is as saved again: its file goes.
    t.window().ui().notes->undo();
    QTRY_COMPARE(t.window().ui().notes->toPlainText(), QString::fromLatin1(kNotesFile));
    QTRY_VERIFY_WITH_TIMEOUT(!hasRecoveryFileOf(t.programDir.path(), u"jl.txt"_s),
                             RecoveryController::writeDelayMillis + 8000);
    QCOMPARE(workingFilesIn(t.programDir.path()), before);
    // A No to the close question keeps them; a Yes takes them away.
    t.dialogs.yesNo.push_back(false);
    t.window().close();
    QVERIFY(t.window().isVisible());
    QVERIFY(hasRecoveryFileOf(t.programDir.path(), u"test.txt"_s));
    QVERIFY(confirmClose(t));
    QVERIFY(recoveryFiles(t.programDir.path()).isEmpty());
    QCOMPARE(QDir(t.programDir.filePath(u"recovery"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestRecovery::aDamagedFileIsToldAndSetAside() {
    TestWindow t([](TestWindow &t) {
        writeWorkingFiles(t.programDir.path());
        std::unique_ptr<RecoverySession> crashed =
            RecoverySession::create(t.programDir.filePath(u"recovery"_s));
        QVERIFY(crashed->write(RecoveredBox::Expression, u"recovered+"_s, t.now));
        QVERIFY(crashed->write(RecoveredBox::Notes, u"notes"_s, t.now));
        writeBytes(crashed->filePath(RecoveredBox::Notes), QByteArray(1000, '\x01'));
        t.dialogs.choices.push_back(true);
    });
    QTRY_COMPARE(t.window().ui().expression->toPlainText(), u"recovered+"_s);
    QCOMPARE(t.dialogs.asked.size(), 1);
    QVERIFY2(t.dialogs.asked[0].text.contains(u"记录 (jl.txt): 不是恢复文件, 已移到 "_s),
             qPrintable(t.dialogs.asked[0].text));
    QCOMPARE(t.window().ui().notes->toPlainText(), QString::fromLatin1(kNotesFile));
    QCOMPARE(QDir(t.programDir.filePath(u"recovery/damaged"_s)).entryList(QDir::Files).size(), 1);

    // Only damaged files: told, nothing asked, nothing put into a box.
    TestWindow other([](TestWindow &t) {
        writeWorkingFiles(t.programDir.path());
        std::unique_ptr<RecoverySession> crashed =
            RecoverySession::create(t.programDir.filePath(u"recovery"_s));
        QVERIFY(crashed->write(RecoveredBox::Source, u"x"_s, t.now));
        writeBytes(crashed->filePath(RecoveredBox::Source), "RWRECOVERY 1\nbox test.txt\n");
    });
    QTRY_COMPARE(other.dialogs.asked.size(), 1);
    QCOMPARE(other.dialogs.asked[0].kind, u"tell"_s);
    QVERIFY(other.dialogs.asked[0].text.contains(u"源文本 (test.txt): 不是恢复文件"_s));
    QCOMPARE(other.window().ui().sourceText->toPlainText(), u"source as saved\nline 2"_s);
}

// Two copies over the same working files: neither takes the other's files for a crashed program's.
void TestRecovery::twoCopiesKeepTheirOwn() {
    QTemporaryDir shared;
    writeWorkingFiles(shared.path());
    TestWindow first([&](TestWindow &t) { t.context.programDir = shared.path(); });
    type(first.window(), {u"notes"_s, u" first"_s});
    QTRY_VERIFY_WITH_TIMEOUT(hasRecoveryFileOf(shared.path(), u"jl.txt"_s),
                             RecoveryController::writeDelayMillis + 8000);
    TestWindow second([&](TestWindow &t) { t.context.programDir = shared.path(); });
    type(second.window(), {u"notes"_s, u" second"_s});
    QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles(shared.path()).size(), 2, RecoveryController::writeDelayMillis + 8000);
    second.settle();
    QVERIFY(first.dialogs.asked.isEmpty());
    QVERIFY(second.dialogs.asked.isEmpty());
    QVERIFY(first.window().recoveryController()->sessionPath() !=
            second.window().recoveryController()->sessionPath());
    // One closes: the other's files stay.
    QVERIFY(confirmClose(second));
    QCOMPARE(recoveryFiles(shared.path()).size(), 1);
    QVERIFY(recoveryFiles(shared.path())[0].startsWith(
        QDir(shared.path()).relativeFilePath(first.window().recoveryController()->sessionPath())));
}

// A recovery file that does not fit on its disk is told in the status bar; the window goes on, the working
// files are untouched, and a later edit that fits is written.
void TestRecovery::aFullDiskIsToldAndTouchesNothing() {
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    writeWorkingFiles(dir.path());
    const QString root = dir.filePath(u"recovery"_s);
    QVERIFY(QDir().mkpath(root));
    QProcess mount;
    mount.start(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=64k"_s, u"tmpfs"_s, root});
    if (!mount.waitForFinished() || mount.exitCode() != 0)
        QSKIP("a small file system cannot be mounted here (needs root)");
    auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, {u"-l"_s, root}); });
    const QMap<QString, QByteArray> saved = workingFilesIn(dir.path());
    {
        TestWindow t([&](TestWindow &t) { t.context.programDir = dir.path(); });
        // Far more than the disk holds.
        t.window().ui().sourceText->setPlainText(u"0123456789abcdef\n"_s.repeated(20'000));
        QTRY_VERIFY_WITH_TIMEOUT(t.status().startsWith(u"恢复文件未能写入: test.txt: "_s),
                                 RecoveryController::writeDelayMillis + 8000);
        QVERIFY(!hasRecoveryFileOf(dir.path(), u"test.txt"_s));
        // The window answers and writes what fits.
        type(t.window(), {u"notes"_s, u" fits"_s});
        QTRY_VERIFY_WITH_TIMEOUT(hasRecoveryFileOf(dir.path(), u"jl.txt"_s),
                                 RecoveryController::writeDelayMillis + 8000);
        QCOMPARE(workingFilesIn(dir.path()), saved);
        t.settle();
        t.destroyWindow();
    }
    QCOMPARE(workingFilesIn(dir.path()), saved);
#else
    QSKIP("needs a small file system to mount");
#endif
}

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString childDir = qEnvironmentVariable("RW_RECOVERY_CHILD_DIR");
    if (!childDir.isEmpty())
        return runChild(childDir, {qEnvironmentVariable("RW_RECOVERY_CHILD_BOX"),
                                   qEnvironmentVariable("RW_RECOVERY_CHILD_TYPED")});
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
