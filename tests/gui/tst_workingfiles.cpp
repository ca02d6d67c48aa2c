/*
 * Tests the main window's four working files in its program directory: bds.txt for the expression
 * box, jl.txt for the notes box, test.txt for the source text box and gz.txt for the rules list.
 * Each test builds a TestWindow whose setup callback first fills that directory, waits for the
 * background load to finish, changes boxes or rules, and closes through requestClose. requestClose
 * queues Yes/No answers for the scripted dialogs and waits for the worker's save. The files are
 * then compared byte for byte with GB18030 text and CRLF line ends. A PoolHold keeps pool work
 * queued, so that tests can catch the loader or the saver before it runs.
 */
#include "PoolHold.h"
#include "TestWindow.h"
#include "app/MainWindowUi.h"
#include "core/rules/BuiltInRules.h"
#include "core/rules/RulesCodec.h"
#include "core/text/Gb18030.h"
#include "core/text/LineBreaks.h"
#include "core/text/RegularFile.h"
#include "core/text/WorkingFile.h"
#include "files/WorkingFiles.h"
#include "pattern/PatternOwner.h"
#include "rules/RulesController.h"
#include "textbox/TextEditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeView>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

#include <QRandomGenerator>
#include <QScopeGuard>

using namespace rw;

// Rule and FileKinds must be registered metatypes before they can serve as QTest data columns.
Q_DECLARE_METATYPE(rw::Rule)
using FileKinds = QList<std::pair<QString, std::function<void(const QString &)>>>;
Q_DECLARE_METATYPE(FileKinds)

namespace {

// The three plain text files; gz.txt, the rules file, is listed separately wherever all four are
// checked.
const QStringList TextFiles{"bds.txt", "jl.txt", "test.txt"};

// Expected file bytes are built with rw::toGb18030, so characters outside GBK, such as € and
// emoji, are compared in that encoding and not as hand-written byte strings.
QByteArray gb(const QString &text) {
    return rw::toGb18030(text);
}

// A missing or unreadable file yields a marker, so it can never compare equal to an expected empty
// file.
QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed open or a short write aborts the test run, so no test goes on with a directory it did
// not set up.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Every working file is looked up directly in the window's program directory.
QString filePath(TestWindow &t, const QString &name) {
    return QDir(t.programDir.path()).filePath(name);
}

// Asks the window to close with answers queued for its questions; true when it closed. On Yes the files
// are written on a worker and the window closes once they are.
bool requestClose(TestWindow &t, std::initializer_list<bool> answers) {
    // Answers are appended in order; the first is used for the close question and any later one
    // for the question that follows it.
    for (bool answer : answers)
        t.dialogs.yesNo.push_back(answer);
    t.window().close();
    // With Yes the close only starts a save on a worker, so this waits up to 60 seconds for it to
    // end. A No or a declined close leaves isSaving false at once.
    if (!QTest::qWaitFor([&] { return !t.window().workingFiles()->isSaving(); }, 60000))
        qWarning("the working files were not written");
    // The window is hidden only when the close went through, so a declined or deferred close
    // returns false.
    return !t.window().isVisible();
}

// These are the rules the list shows when gz.txt is absent, as in the filesOfEveryKind rows that
// do not create it.
QList<Rule> rulesFromBuiltIns() {
    return parseRules(builtInRulesText());
}

QList<Rule> rulesOf(TestWindow &t) {
    return t.window().rulesController()->rules();
}

// Writes the given texts as working files into a directory, for a window to start from.
std::function<void(const QString &)> withFiles(const QList<std::pair<QString, QByteArray>> &files) {
    // The list is captured by value because the callback runs later, during TestWindow's
    // construction.
    return [files](const QString &dir) {
        for (const auto &[name, bytes] : files)
            writeBytes(QDir(dir).filePath(name), bytes);
    };
}

// What stands at a path, to tell that a close left it exactly as it was.
QString describe(const QString &path) {
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    // exists() follows links, so a dangling link is still told apart from nothing through
    // isSymLink().
    if (!info.exists() && !info.isSymLink())
        return QStringLiteral("nothing");
    if (info.isSymLink())
        return QStringLiteral("link to ") + info.symLinkTarget();
    if (info.isDir())
        return QStringLiteral("directory");
    // Above 16 MiB only the size is recorded, so a huge or sparse file is never read into memory.
    if (info.size() > 16 * 1024 * 1024)
        return QStringLiteral("file of %1 bytes").arg(info.size());
    return QStringLiteral("file ") + QString::fromLatin1(readBytes(path).toHex());
#else
    struct stat info {};
    // lstat does not follow links, so a link to /dev/zero or to a regular file is described as the
    // link itself.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("directory");
    // The block count is recorded with the size so that a sparse file that got filled in would no
    // longer match its earlier description.
    if (info.st_size > 16 * 1024 * 1024)
        return QStringLiteral("file of %1 bytes, %2 blocks").arg(info.st_size).arg(info.st_blocks);
    return QStringLiteral("file ") + QString::fromLatin1(readBytes(path).toHex());
#endif
}

// The text the source box shows for a file's text.
QString shownAs(const QString &text) {
    // The expectation goes through a real TextEditor, so it holds whatever that box does to the
    // text it is given.
    TextEditor box;
    box.setPlainText(text);
    return box.toPlainText();
}

using Make = std::function<void(const QString &path)>;

Make content(const QByteArray &bytes) {
    return [bytes](const QString &path) { writeBytes(path, bytes); };
}

Make linkTo(const QString &target) {
    // QVERIFY inside the lambda records the failure and returns from the lambda only.
    return [target](const QString &path) { QVERIFY(QFile::link(target, path)); };
}

QByteArray garbage(int seed) {
    // The same seed always gives the same 1 MiB, so the data function and the window decode
    // identical bytes. Seeds 1 to 4 become generator seeds 2 to 5.
    QRandomGenerator random(quint32(seed + 1));
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

} // namespace

// Each slot is one QTest case; slots ending in _data supply rows to the slot of the same name.
class TestWorkingFiles final : public QObject {
    Q_OBJECT
private slots:
    void firstStartInAnEmptyDirectory();
    void declinedCloseWritesNothing();
    void loadsEachFileIntoItsControl_data();
    void loadsEachFileIntoItsControl();
    void textsSurviveASaveAndALoad();
    void rulesSaveFormat();
    void separatorsInsideFieldsAfterAReload_data();
    void separatorsInsideFieldsAfterAReload();
    void failedWritesAreReported_data();
    void failedWritesAreReported();
    void closeWaitsForTheLoader();
    void closeWritesOnAWorker();
    void windowGoesDuringTheLoad();
    void filesOfEveryKind_data();
    void filesOfEveryKind();
    void aChangedBoxIsWrittenWithCrLf();
    void anEditTakenBackLeavesTheFile_data();
    void anEditTakenBackLeavesTheFile();
    void writeFailureNamesTheSystemsReason();
    void sessionEndAsksAndSavesAtOnce();
};

void TestWorkingFiles::firstStartInAnEmptyDirectory() {
    TestWindow t;
    QVERIFY(!t.window().workingFiles()->isLoading());
    // An empty directory gets gz.txt written at start-up with the built-in rules text as it
    // stands, without a trailing line break.
    QCOMPARE(readBytes(filePath(t, "gz.txt")), gb(builtInRulesText()));
    QVERIFY(!gb(builtInRulesText()).endsWith("\r\n"));

    const QList<Rule> rules = rulesOf(t);
    QCOMPARE(rules.size(), 32);
    QCOMPARE(rules.first().name, QStringLiteral("转义"));
    QCOMPARE(rules.first().expression, QStringLiteral("\\"));
    QCOMPARE(rules.last().name, QStringLiteral("域名"));
    // The numbers are 1-based lines of the built-in text, which are the rules without a
    // description.
    for (int line : {6, 27, 28, 29, 30, 31, 32})
        QVERIFY2(rules[line - 1].description.isEmpty(), qPrintable(rules[line - 1].name));
    QCOMPARE(rules[4].description, QStringLiteral("双击可以复制哦"));

    for (const char *box : {"编辑框_表达式", "编辑框_记录"})
        QVERIFY(t.find<QPlainTextEdit>(box)->toPlainText().isEmpty());
    QVERIFY(t.find<TextEditor>("编辑框_源文本")->toPlainText().isEmpty());
    // The text files are not created on start; only the close writes them.
    for (const QString &name : TextFiles)
        QVERIFY2(!QFileInfo::exists(filePath(t, name)), qPrintable(name));
    QVERIFY(t.dialogs.asked.isEmpty());

    QVERIFY(requestClose(t, {true}));
    QCOMPARE(t.dialogs.asked.size(), 1);
    QCOMPARE(t.dialogs.asked[0].text, QStringLiteral("是否关闭本工具?"));
    QCOMPARE(t.dialogs.asked[0].caption, QStringLiteral("信息："));
    QCOMPARE(t.dialogs.asked[0].icon, Dialogs::Icon::Question);
    // The close creates all three text files, each empty, because every box was empty.
    for (const QString &name : TextFiles) {
        QVERIFY2(QFileInfo(filePath(t, name)).isFile(), qPrintable(name));
        QCOMPARE(QFileInfo(filePath(t, name)).size(), 0);
    }
    // The first close rewrites the rules in the save format: every line ends with a line break.
    const QByteArray rulesFile = readBytes(filePath(t, "gz.txt"));
    QVERIFY(rulesFile.endsWith("\r\n"));
    // There are 32 rules and 32 CRLF pairs, so each line, the last included, now ends with one.
    QCOMPARE(rulesFile.count("\r\n"), 32);
    QCOMPARE(rulesFile, gb(builtInRulesText() + QStringLiteral("\r\n")));
}

void TestWorkingFiles::declinedCloseWritesNothing() {
    const QList<std::pair<QString, QByteArray>> files{
        {"bds.txt", "a+"}, {"jl.txt", gb("笔记")}, {"test.txt", "aaa\r\nb"}, {"gz.txt", "x----y"}};
    TestWindow t(withFiles(files));
    QVERIFY(!t.window().workingFiles()->isLoading());
    t.setInputs("changed", "changed too");
    // The first action of the rules menu adds a rule, as rulesSaveFormat relies on, so the rules
    // changed as well as both boxes.
    t.window().ui().rulesMenu->actions().first()->trigger();

    QVERIFY(!requestClose(t, {false}));
    QVERIFY(t.window().isVisible());
    for (const auto &[name, bytes] : files)
        QCOMPARE(readBytes(filePath(t, name)), bytes);
    QCOMPARE(t.find<QPlainTextEdit>("编辑框_表达式")->toPlainText(), QStringLiteral("changed"));
    // Exactly four files remain, so a declined close leaves no extra file in the directory.
    QCOMPARE(QDir(t.programDir.path()).entryList(QDir::Files).size(), 4);
}

void TestWorkingFiles::loadsEachFileIntoItsControl_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The explicit length keeps the zero byte, which a plain C string literal would end at.
    QTest::newRow("zero byte ends the text") << QByteArray("before\0after", 12) << QStringLiteral("before");
    QTest::newRow("zero byte first") << QByteArray("\0after", 6) << QString();
    QTest::newRow("line breaks") << QByteArray("a\r\nb\r\n\r\nc") << QStringLiteral("a\nb\n\nc");
    QTest::newRow("chinese") << gb("中文----正则") << QStringLiteral("中文----正则");
    QTest::newRow("outside GBK") << gb("€ 😀") << QStringLiteral("€ 😀");
}

void TestWorkingFiles::loadsEachFileIntoItsControl() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The rules file gets the same bytes after one rule's name and expression. For example,
    // "name----expr" + "before\0after" must load as name "name" and expression "exprbefore".
    const QByteArray rulesBytes = "name----expr" + bytes;
    TestWindow t(
        withFiles({{"bds.txt", bytes}, {"jl.txt", bytes}, {"test.txt", bytes}, {"gz.txt", rulesBytes}}));
    QVERIFY(!t.window().workingFiles()->isLoading());
    QCOMPARE(t.find<QPlainTextEdit>("编辑框_表达式")->toPlainText(), text);
    // The pattern comes in as a file just opened, nothing to undo, and its readers get it from its owner.
    QVERIFY(!t.find<QPlainTextEdit>("编辑框_表达式")->document()->isUndoAvailable());
    // The owner holds the pattern with CRLF line ends, while the box shows LF; "a\nb\n\nc" becomes
    // "a\r\nb\r\n\r\nc".
    QCOMPARE(t.window().patternOwner()->current()->text,
             QString(text).replace(u'\n', QStringLiteral("\r\n")));
    QCOMPARE(t.find<QPlainTextEdit>("编辑框_记录")->toPlainText(), text);
    QCOMPARE(t.find<TextEditor>("编辑框_源文本")->toPlainText(), text);
    const QList<Rule> rules = rulesOf(t);
    QVERIFY(!rules.isEmpty());
    QCOMPARE(rules.first().name, QStringLiteral("name"));
    QVERIFY(rules.first().expression.startsWith(QStringLiteral("expr")));
    // Nothing of the file behind a zero byte reaches the list.
    if (bytes.contains('\0'))
        QCOMPARE(rules, QList<Rule>({{"name", "expr" + text, {}}}));
    // The documents the small boxes get from the loader look like the boxes' own.
    for (const char *name : {"编辑框_表达式", "编辑框_记录"}) {
        auto *box = t.find<QPlainTextEdit>(name);
        // A loader-made document that kept its own default font would render differently from a
        // box's own document.
        QCOMPARE(box->document()->defaultFont(), box->font());
    }
}

void TestWorkingFiles::textsSurviveASaveAndALoad() {
    // The texts include characters outside GBK and empty first, last and inner lines, all of which
    // must come back unchanged.
    const QString expression = QStringLiteral("(\\d+)€😀");
    const QString notes = QStringLiteral("第一行\n第二行 😀\n\n€ 末行");
    const QString source = QStringLiteral("\nsource text\n");
    QString dir;
    {
        TestWindow t;
        QVERIFY(!t.window().workingFiles()->isLoading());
        t.find<QPlainTextEdit>("编辑框_表达式")->setPlainText(expression);
        t.find<QPlainTextEdit>("编辑框_记录")->setPlainText(notes);
        t.find<TextEditor>("编辑框_源文本")->setPlainText(source);
        QVERIFY(requestClose(t, {true}));
        QCOMPARE(readBytes(filePath(t, "bds.txt")), gb(expression));
        QCOMPARE(readBytes(filePath(t, "jl.txt")), gb(QStringLiteral("第一行\r\n第二行 😀\r\n\r\n€ 末行")));
        // The source box text goes out with each LF written as CRLF.
        QCOMPARE(readBytes(filePath(t, "test.txt")), QByteArray("\r\nsource text\r\n"));
        dir = t.programDir.path();
        // The second window starts from copies of the first window's files, so the comparison
        // covers both the save and the load.
        TestWindow again([&](const QString &to) {
            for (const QString &name : TextFiles + QStringList{"gz.txt"})
                QVERIFY(QFile::copy(QDir(dir).filePath(name), QDir(to).filePath(name)));
        });
        QVERIFY(!again.window().workingFiles()->isLoading());
        QCOMPARE(again.find<QPlainTextEdit>("编辑框_表达式")->toPlainText(), expression);
        QCOMPARE(again.find<QPlainTextEdit>("编辑框_记录")->toPlainText(), notes);
        QCOMPARE(again.find<TextEditor>("编辑框_源文本")->toPlainText(), source);
        QCOMPARE(rulesOf(again), rulesOf(t));
    }
}

void TestWorkingFiles::rulesSaveFormat() {
    // An existing but empty gz.txt means no rules; the built-ins apply only when the file is
    // absent.
    TestWindow t(withFiles({{"gz.txt", QByteArray()}}));
    QVERIFY(!t.window().workingFiles()->isLoading());
    QAbstractItemModel *model = t.window().ui().rulesList->model();
    QCOMPARE(model->rowCount(), 0);
    // The last three rows lack a name, an expression or both, and the expected file shows they are
    // not written.
    const QList<Rule> rows{{"有说明", "\\d+", "数字€"},
                           {"无说明", "a|b", ""},
                           {"", "no name", "x"},
                           {"no expression", "", "y"},
                           {"", "", ""}};
    QAction *add = t.window().ui().rulesMenu->actions().first();
    for (const Rule &row : rows) {
        add->trigger();
        const int last = model->rowCount() - 1;
        model->setData(model->index(last, 0), row.name);
        model->setData(model->index(last, 1), row.expression);
        model->setData(model->index(last, 2), row.description);
    }
    QVERIFY(requestClose(t, {true}));
    // A rule with an empty description is written as name----expression only, with no trailing
    // separator.
    QCOMPARE(readBytes(filePath(t, "gz.txt")), gb("有说明----\\d+----数字€\r\n无说明----a|b\r\n"));
}

void TestWorkingFiles::separatorsInsideFieldsAfterAReload_data() {
    QTest::addColumn<Rule>("saved");
    QTest::addColumn<Rule>("reloaded");
    // Fields are joined with "----" on save and split again on load. For example,
    // {"n","a----b",""} is saved as "n----a----b" and reads back as n, a, b. Lines with four or
    // more fields come back with an empty description.
    QTest::newRow("description with a separator") << Rule{"n", "e", "a----b"} << Rule{"n", "e", ""};
    QTest::newRow("expression with a separator, no description")
        << Rule{"n", "a----b", ""} << Rule{"n", "a", "b"};
    QTest::newRow("expression with a separator and a description")
        << Rule{"n", "a----b", "d"} << Rule{"n", "a", ""};
    QTest::newRow("separator at the end of the expression") << Rule{"n", "a----", ""} << Rule{"n", "a", ""};
}

void TestWorkingFiles::separatorsInsideFieldsAfterAReload() {
    QFETCH(Rule, saved);
    QFETCH(Rule, reloaded);
    QByteArray file;
    {
        TestWindow t(withFiles({{"gz.txt", QByteArray()}}));
        QVERIFY(!t.window().workingFiles()->isLoading());
        // The rule is added directly through the controller, so a field can hold the separator
        // without going through list editing.
        t.window().rulesController()->addLoadedRules({saved});
        QVERIFY(requestClose(t, {true}));
        file = readBytes(filePath(t, "gz.txt"));
    }
    TestWindow t(withFiles({{"gz.txt", file}}));
    QVERIFY(!t.window().workingFiles()->isLoading());
    QCOMPARE(rulesOf(t), QList<Rule>{reloaded});
}

void TestWorkingFiles::failedWritesAreReported_data() {
    QTest::addColumn<QStringList>("blocked");
    QTest::newRow("every file") << QStringList{"bds.txt", "jl.txt", "test.txt", "gz.txt"};
    QTest::newRow("the source text only") << QStringList{"test.txt"};
}

void TestWorkingFiles::failedWritesAreReported() {
    QFETCH(QStringList, blocked);
    // Permission bits stop nothing for root; a directory where a file belongs stops any write.
    TestWindow t([&](const QString &dir) {
        for (const QString &name : blocked)
            QVERIFY(QDir(dir).mkdir(name));
    });
    QVERIFY(!t.window().workingFiles()->isLoading());
    // When gz.txt is a directory, no rules are loaded and the built-ins are not used.
    if (blocked.contains("gz.txt"))
        QCOMPARE(t.window().ui().rulesList->model()->rowCount(), 0);
    // A load failure does not raise a dialog before the close.
    QVERIFY(t.dialogs.asked.isEmpty());

    auto *source = t.find<TextEditor>("编辑框_源文本");
    source->setPlainText("keep me");
    // The first Yes starts the close; the No then answers the question that reports the failed
    // writes.
    QVERIFY(!requestClose(t, {true, false}));
    QCOMPARE(t.dialogs.asked.size(), 2);
    const ScriptedDialogs::Asked report = t.dialogs.asked[1];
    QCOMPARE(report.kind, QStringLiteral("yesno"));
    QCOMPARE(report.caption, QStringLiteral("信息："));
    QVERIFY2(report.text.contains(QStringLiteral("是否仍然关闭本工具?")), qPrintable(report.text));
    for (const QString &name : TextFiles + QStringList{"gz.txt"}) {
        // The report names each failing file as "name: " and names no file that was written.
        const bool named = report.text.contains(name + QStringLiteral(": "));
        QVERIFY2(named == blocked.contains(name), qPrintable(report.text));
        if (!blocked.contains(name))
            QVERIFY2(QFileInfo(filePath(t, name)).isFile(), qPrintable(name));
    }
    // No keeps the window open with its contents, usable again; a second Yes closes it anyway.
    QVERIFY(t.window().isVisible());
    QVERIFY(t.window().isEnabled());
    QCOMPARE(source->toPlainText(), QStringLiteral("keep me"));
    // The No left the window usable, so the same close can run again and, with Yes to the report,
    // go through.
    QVERIFY(requestClose(t, {true, true}));
}

void TestWorkingFiles::closeWaitsForTheLoader() {
    std::unique_ptr<PoolHold> hold;
    TestWindow t(
        [&](const QString &dir) {
            writeBytes(QDir(dir).filePath("jl.txt"), "notes");
            writeBytes(QDir(dir).filePath("bds.txt"), "expression");
            writeBytes(QDir(dir).filePath("test.txt"), "source\r\ntext");
            // The loader waits in the pool's queue until the hold is released.
            hold = std::make_unique<PoolHold>();
        },
        false);
    QVERIFY(t.window().workingFiles()->isLoading());

    // A close during the load asks nothing and is declined; it is remembered and carried out after
    // the load.
    QVERIFY(!requestClose(t, {true}));
    QVERIFY(t.window().isVisible());
    QVERIFY(t.dialogs.asked.isEmpty());
    QCOMPARE(readBytes(filePath(t, "bds.txt")), QByteArray("expression"));

    hold->release();
    // Once loaded, the remembered close request asks and, on Yes, saves the complete contents; the
    // files as loaded stay as they were.
    QTRY_VERIFY_WITH_TIMEOUT(!t.window().isVisible(), 60000);
    QCOMPARE(t.dialogs.asked.size(), 1);
    QCOMPARE(t.find<TextEditor>("编辑框_源文本")->toPlainText(), QStringLiteral("source\ntext"));
    // The deferred close asked once, got Yes, and left the three files byte for byte as loaded,
    // since no box was changed.
    QCOMPARE(readBytes(filePath(t, "bds.txt")), QByteArray("expression"));
    QCOMPARE(readBytes(filePath(t, "jl.txt")), QByteArray("notes"));
    QCOMPARE(readBytes(filePath(t, "test.txt")), QByteArray("source\r\ntext"));
}

// On Yes the files are written on a worker: meanwhile the window is disabled, so that nothing typed is
// left out of what is written, and another close request asks nothing; the window closes once they are.
void TestWorkingFiles::closeWritesOnAWorker() {
    TestWindow t(withFiles({{"test.txt", "as loaded"}}));
    QVERIFY(!t.window().workingFiles()->isLoading());
    t.find<TextEditor>("编辑框_源文本")->setPlainText("changed");
    // The hold is taken after the load, so the save that the close starts waits in the pool's
    // queue.
    auto hold = std::make_unique<PoolHold>();
    t.dialogs.yesNo.push_back(true);
    t.window().close();
    QVERIFY(t.window().workingFiles()->isSaving());
    QVERIFY(t.window().isVisible());
    QVERIFY(!t.window().isEnabled());
    // A second close while saving asks nothing more and does not close the window.
    t.window().close();
    QCOMPARE(t.dialogs.asked.size(), 1);
    QVERIFY(t.window().isVisible());
    // Until the hold is released the file still holds the loaded text, so nothing was written on
    // this thread.
    QCOMPARE(readBytes(filePath(t, "test.txt")), QByteArray("as loaded"));

    hold->release();
    QTRY_VERIFY_WITH_TIMEOUT(!t.window().isVisible(), 60000);
    QCOMPARE(t.dialogs.asked.size(), 1);
    QCOMPARE(readBytes(filePath(t, "test.txt")), QByteArray("changed"));
}

void TestWorkingFiles::windowGoesDuringTheLoad() {
    // Both passes destroy the window with the loader possibly pending or running; neither pass may
    // wait or crash.
    for (const bool released : {false, true}) {
        std::unique_ptr<PoolHold> hold;
        auto t = std::make_unique<TestWindow>(
            [&](const QString &dir) {
                // An 8 MiB source text gives the loader enough work to still be running when the
                // window goes.
                writeBytes(QDir(dir).filePath("test.txt"), QByteArray(8 << 20, 'a'));
                writeBytes(QDir(dir).filePath("jl.txt"), "notes");
                hold = std::make_unique<PoolHold>();
            },
            false);
        QVERIFY(t->window().workingFiles()->isLoading());
        const QString dir = t->programDir.path();
        // Either the loader has not begun yet or it is building the texts when the window goes.
        if (released)
            hold->release();
        // The QPointer becomes null when the box is deleted, which shows the notes box went with
        // the window.
        QPointer<QPlainTextEdit> notes = t->find<QPlainTextEdit>("编辑框_记录");
        hold->release();
        t.reset();
        QVERIFY(!notes);
    }
}

void TestWorkingFiles::filesOfEveryKind_data() {
    QTest::addColumn<FileKinds>("files");
    QTest::addColumn<QString>("source");      // what 编辑框_源文本 shows
    QTest::addColumn<QList<Rule>>("rules");   // what the rules list shows
    QTest::addColumn<QString>("status");      // part of the status message after loading; empty: none
    QTest::addColumn<QStringList>("unsaved"); // files the close reports as not saved

    const QString fffd(QChar::ReplacementCharacter);
#ifndef Q_OS_WIN
    const auto fifo = [](const QString &path) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    };
#endif
    const auto directory = [](const QString &path) { QVERIFY(QDir().mkdir(path)); };
    // Resizing to one byte past kMaxTextFileBytes makes a sparse file that is too large without
    // writing its bytes.
    const auto sparse = [](const QString &path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(kMaxTextFileBytes + 1));
    };
    const QList<Rule> none;
    const QList<Rule> two{{"n1", "e1", ""}, {"n2", "e2", "d2"}};

#ifndef Q_OS_WIN
    QTest::newRow("fifo as the source text")
        << FileKinds{{"test.txt", fifo}} << QString() << rulesFromBuiltIns()
        << "test.txt is a FIFO, not a regular file" << QStringList{"test.txt"};
    // A FIFO in place of gz.txt leaves the list empty, without built-ins, and is reported unsaved
    // on close, since it is not overwritten.
    QTest::newRow("fifo as the rules") << FileKinds{{"gz.txt", fifo}} << QString() << none
                                       << "gz.txt is a FIFO, not a regular file" << QStringList{"gz.txt"};
    QTest::newRow("/dev/zero as the source text")
        << FileKinds{{"test.txt", linkTo("/dev/zero")}} << QString() << rulesFromBuiltIns()
        << "test.txt is a character device, not a regular file" << QStringList{"test.txt"};
    QTest::newRow("/dev/zero as the rules")
        << FileKinds{{"gz.txt", linkTo("/dev/zero")}} << QString() << none
        << "gz.txt is a character device, not a regular file" << QStringList{"gz.txt"};
#endif
    QTest::newRow("directory as the notes")
        << FileKinds{{"jl.txt", directory}} << QString() << rulesFromBuiltIns() << "jl.txt is a directory"
        << QStringList{"jl.txt"};
    // An oversized file is reported on load but not on close: it stays as it was and is not named
    // as unsaved.
    QTest::newRow("sparse file above the limit")
        << FileKinds{{"test.txt", sparse}} << QString() << rulesFromBuiltIns()
        << QStringLiteral("test.txt is too large: %1 bytes").arg(kMaxTextFileBytes + 1) << QStringList{};
    QTest::newRow("garbage in all four")
        << FileKinds{{"bds.txt", content(garbage(1))},
                     {"jl.txt", content(garbage(2))},
                     {"test.txt", content(garbage(3))},
                     {"gz.txt", content(garbage(4))}}
        << shownAs(decodeWorkingBytes(garbage(3))) << parseRules(decodeWorkingBytes(garbage(4))) << QString()
        << QStringList{};
    QTest::newRow("lf line ends") << FileKinds{{"test.txt", content("a\nb\n")},
                                               {"gz.txt", content("n1----e1\nn2----e2----d2\n")}}
                                  << "a\nb\n"
                                  << two << QString() << QStringList{};
    // Lone CR line ends load as LF, just as LF and CRLF do.
    QTest::newRow("lone cr line ends")
        << FileKinds{{"test.txt", content("a\rb\r")}, {"gz.txt", content("n1----e1\rn2----e2----d2")}}
        << "a\nb\n"
        << two << QString() << QStringList{};
#ifndef Q_OS_WIN // QFile::link makes a shortcut there, a file of its own
    QTest::newRow("symlink to a regular file")
        << FileKinds{{"real.txt", content("linked\r\ntext")}, {"test.txt", linkTo("real.txt")}}
        << "linked\ntext" << rulesFromBuiltIns() << QString() << QStringList{};
#endif
    // A lead byte cut short becomes one replacement character. In the rules line, the lead byte is
    // followed by "0", which stays as its own character.
    QTest::newRow("gb18030 cut after its lead byte")
        << FileKinds{{"test.txt", content("ab\x81")}, {"gz.txt", content("n----e\x81\x30")}} << "ab" + fffd
        << QList<Rule>{{"n", "e" + fffd + "0", ""}} << QString() << QStringList{};
}

void TestWorkingFiles::filesOfEveryKind() {
    QFETCH(FileKinds, files);
    QFETCH(QString, source);
    QFETCH(QList<Rule>, rules);
    QFETCH(QString, status);
    QFETCH(QStringList, unsaved);

    QMap<QString, QString> before;
    TestWindow t([&](const QString &dir) {
        for (const auto &[name, make] : files) {
            make(QDir(dir).filePath(name));
            // Each path's description is taken right after it is made, for comparison after the
            // close.
            before.insert(name, describe(QDir(dir).filePath(name)));
        }
    });
    QVERIFY(!t.window().workingFiles()->isLoading());
    QCOMPARE(t.find<TextEditor>("编辑框_源文本")->toPlainText(), source);
    QCOMPARE(rulesOf(t), rules);
    if (status.isEmpty())
        QVERIFY2(!t.status().contains(QStringLiteral("未能读取")), qPrintable(t.status()));
    else
        QVERIFY2(t.status().startsWith(QStringLiteral("以下文件未能读取: ")) && t.status().contains(status),
                 qPrintable(t.status()));

    // Untouched, every file that was there stays as it was; what can't be written over is reported, and
    // a second Yes closes the window all the same.
    QVERIFY(requestClose(t, unsaved.isEmpty() ? std::initializer_list<bool>{true}
                                              : std::initializer_list<bool>{true, true}));
    QCOMPARE(t.dialogs.asked.size(), unsaved.isEmpty() ? 1 : 2);
    for (const QString &name : TextFiles + QStringList{"gz.txt"}) {
        // Only the second question, the failure report, can name files; with one question nothing
        // is reported.
        const bool reported = t.dialogs.asked.size() == 2 && t.dialogs.asked[1].text.contains(name + ": ");
        QVERIFY2(reported == unsaved.contains(name), qPrintable(name));
    }
    for (const auto &[name, make] : files)
        QVERIFY2(describe(filePath(t, name)) == before.value(name), qPrintable(name));
}

void TestWorkingFiles::aChangedBoxIsWrittenWithCrLf() {
    TestWindow t(withFiles({{"test.txt", "a\nb"}, {"jl.txt", "x\ry"}, {"gz.txt", "n----e\nm----f\n"}}));
    QVERIFY(!t.window().workingFiles()->isLoading());
    auto *source = t.find<TextEditor>("编辑框_源文本");
    // The cursor goes to the end, so "\nc" is appended after the loaded "a\nb".
    source->setCursorPosition(source->size());
    source->insertPlainText("\nc");
    QAbstractItemModel *rules = t.window().ui().rulesList->model();
    // Row 1, column 2 is the second rule's description, so that rule is written with three fields.
    rules->setData(rules->index(1, 2), "d");
    QVERIFY(requestClose(t, {true}));
    QCOMPARE(readBytes(filePath(t, "test.txt")), QByteArray("a\r\nb\r\nc"));
    QCOMPARE(readBytes(filePath(t, "gz.txt")), QByteArray("n----e\r\nm----f----d\r\n"));
    // jl.txt was not changed, so its lone CR survives, unlike the two changed files.
    QCOMPARE(readBytes(filePath(t, "jl.txt")), QByteArray("x\ry"));
}

void TestWorkingFiles::anEditTakenBackLeavesTheFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("box");
    QTest::newRow("source text") << "test.txt"
                                 << "编辑框_源文本";
    QTest::newRow("notes") << "jl.txt"
                           << "编辑框_记录";
    QTest::newRow("expression") << "bds.txt"
                                << "编辑框_表达式";
}

// Every box is told unchanged the same way: it holds the loaded text again, whatever happened between.
void TestWorkingFiles::anEditTakenBackLeavesTheFile() {
    QFETCH(QString, file);
    QFETCH(QString, box);
    // Line feeds only: a rewrite would turn them into "\r\n".
    TestWindow t(withFiles({{file, "a\nb"}}));
    QVERIFY(!t.window().workingFiles()->isLoading());
    // findChild returns null for the two plain boxes, which are not TextEditor, so they take the
    // cursor branch.
    if (auto *source = t.window().findChild<TextEditor *>(box)) {
        source->setCursorPosition(1);
        source->insertPlainText("x");
        source->undo();
    } else {
        auto *plain = t.find<QPlainTextEdit>(box);
        // The edit and its removal go through the document, so the text matches the loaded one
        // again without any undo.
        QTextCursor cursor(plain->document());
        cursor.setPosition(1);
        cursor.insertText("x");
        cursor.deletePreviousChar();
        QCOMPARE(plain->toPlainText(), QStringLiteral("a\nb"));
    }
    QVERIFY(requestClose(t, {true}));
    QCOMPARE(readBytes(filePath(t, file)), QByteArray("a\nb"));
}

void TestWorkingFiles::writeFailureNamesTheSystemsReason() {
    TestWindow t(withFiles({{"test.txt", "small"}}));
    QVERIFY(!t.window().workingFiles()->isLoading());
    // 100000 characters exceed the 4096-byte limit set below.
    t.find<TextEditor>("编辑框_源文本")->setPlainText(QString(100000, u'x'));
#ifdef Q_OS_WIN
    QSKIP("a file-size limit is a POSIX resource limit");
#else
    // A file-size limit makes the disk refuse the bytes even for root, as a full disk would.
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    {
        rlimit small = previous;
        small.rlim_cur = 4096;
        // Ignoring SIGXFSZ makes the oversized write fail with an error instead of ending the
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, oldHandler);
        });
        // Yes to close, then No to the report, so the window stays open for the retry below.
        QVERIFY(!requestClose(t, {true, false}));
    }
    QCOMPARE(t.dialogs.asked.size(), 2);
    QVERIFY2(t.dialogs.asked[1].text.contains(QStringLiteral("test.txt: File too large")),
             qPrintable(t.dialogs.asked[1].text));
    // The failed write left the file's earlier bytes in place.
    QCOMPARE(readBytes(filePath(t, "test.txt")), QByteArray("small"));
    // With the limit restored, the same contents are written in full.
    QVERIFY(requestClose(t, {true}));
    QCOMPARE(readBytes(filePath(t, "test.txt")), QByteArray(100000, 'x'));
#endif
}

// The desktop session ending asks as a close does and writes before it answers: the program may be gone
// right after. A No keeps everything as it was; a save is not asked for again unless a box changes.
void TestWorkingFiles::sessionEndAsksAndSavesAtOnce() {
    TestWindow t(withFiles({{"test.txt", "a"}, {"jl.txt", "notes"}}));
    QVERIFY(!t.window().workingFiles()->isLoading());
    auto *source = t.find<TextEditor>("编辑框_源文本");
    source->setCursorPosition(1);
    source->insertPlainText("b");
    WorkingFiles *files = t.window().workingFiles();

    t.dialogs.yesNo.push_back(false);
    // A No to the session-end question returns false and writes nothing.
    QVERIFY(!files->saveForSessionEnd());
    QCOMPARE(t.dialogs.asked.size(), 1);
    QCOMPARE(t.dialogs.asked[0].text, QStringLiteral("是否关闭本工具?"));
    QCOMPARE(readBytes(filePath(t, "test.txt")), QByteArray("a"));

    t.dialogs.yesNo.push_back(true);
    // A Yes writes before returning, so the file holds the edit at once. The untouched notes file
    // is left as it was.
    QVERIFY(files->saveForSessionEnd());
    QCOMPARE(readBytes(filePath(t, "test.txt")), QByteArray("ab"));
    QCOMPARE(readBytes(filePath(t, "jl.txt")), QByteArray("notes"));
    // The close that the session's end brings goes without a second question.
    QVERIFY(files->confirmClose());
    QCOMPARE(t.dialogs.asked.size(), 2);

    // The session went on after all: an edit makes the next close ask and save again.
    source->insertPlainText("c");
    QVERIFY(requestClose(t, {true}));
    QCOMPARE(t.dialogs.asked.size(), 3);
    QCOMPARE(readBytes(filePath(t, "test.txt")), QByteArray("abc"));
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestWorkingFiles)
#include "tst_workingfiles.moc"
