/*
 * Drives the main window through TestWindow to check the pattern-tests page. It covers the
 * TestsModel rows that the tests controller runs against the expression box, the tab title that
 * reports the tally, and the inline editors of the table. It also covers import and export through
 * the context menu, and the *.tests.json files kept beside bds.txt and gz.txt in the program
 * directory. Each case builds a fresh TestWindow, sometimes with a callback that seeds the program
 * directory before start-up, then waits with settled or the QTRY macros because runs, loads and
 * saves end asynchronously. Dialog answers are queued in t.dialogs before the action that asks,
 * and every dialog shown is recorded in t.dialogs.asked for the checks that follow.
 */
#include "PoolHold.h"
#include "TestWindow.h"
#include "app/MainWindowUi.h"
#include "core/patterntests/TestsCodec.h"
#include "core/text/Gb18030.h"
#include "files/WorkingFiles.h"
#include "pattern/PatternOwner.h"
#include "patterntests/TestsController.h"
#include "patterntests/TestsModel.h"
#include "rules/RulesController.h"
#include "textbox/TextEditor.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

using namespace rw;

namespace {

// Aborts the whole run through qFatal when the file cannot be opened or fewer bytes than given are
// written, so a seeding failure stops at once instead of surfacing as an unrelated comparison
// later.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// An unopenable or missing file yields an empty array, so it compares unequal to any non-empty
// expected content instead of failing here.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only the sample and the expectation are set; every other field keeps PatternTest's defaults, and
// the expectation is Match unless given.
PatternTest test(const QString &sample, Expectation expect = Expectation::Match) {
    PatternTest t;
    t.sample = sample;
    t.expect = expect;
    return t;
}

// Builds an Expectation::Group test: in the sample's match, capture group number group must equal
// value. A failure is reported as in 期望 第 2 组为 “12” 实际 “1”.
PatternTest groupTest(const QString &sample, int group, const QString &value) {
    PatternTest t = test(sample, Expectation::Group);
    t.group = group;
    t.value = value;
    return t;
}

// On Yes the files are written on a worker and the window closes once they are.
bool closeWithYes(TestWindow &t) {
    // The answer is queued before close() because the close asks its yes/no question while it
    // runs, and the queued true is what that question takes.
    t.dialogs.yesNo.push_back(true);
    t.window().close();
    // Waits up to a minute for the save to finish. A timeout only warns, and the visibility check
    // below then decides the result.
    if (!QTest::qWaitFor([&] { return !t.window().workingFiles()->isSaving(); }, 60000))
        qWarning("the working files were not written");
    // True only when the window has actually gone after the save.
    return !t.window().isVisible();
}

} // namespace

// Each private slot is one Qt Test case. The static helpers reach into the window held by the
// given TestWindow, so every case can build its own window.
class TestTestsPage final : public QObject {
    Q_OBJECT
private slots:
    void testsRunAfterEachChangeOfThePattern();
    void typedTestRunsAndAFailureIsRed();
    void importTakesEachNonEmptyLine();
    void doubleClickPutsTheSampleIntoTheSourceText();
    void aSampleWaitsForTheSourceTextsLoad();
    void deleteRemovesTheSelectedRows();
    void exportedTestsImportAgain();
    void boxTestsAreLoadedAndSaved();
    void savedOptionsComeBackWithTheTests_data();
    void savedOptionsComeBackWithTheTests();
    void damagedTestsFileIsPutAside();
    void laterVersionTestsFilesAreLeftAlone();
    void ruleTestsTravelWithTheRule();
    void runAllTestsReports();

private:
    // Accessors for the tests page: the table view, the model owned by the tests controller, and
    // the title of tab 4 of tabs2.
    static QTreeView *table(TestWindow &t) { return t.window().ui().testsTable; }
    static TestsModel *model(TestWindow &t) { return t.window().testsController()->model(); }
    // Tab 4 of tabs2 is the tests page. Once tests have run, its text gains "(通过 passed/total)",
    // e.g. 测试用例 (通过 2/3).
    static QString title(TestWindow &t) { return t.window().ui().tabs2->tabText(4); }
    // Display text of one model cell. Column 0 is the sample, and ResultColumn holds 通过 or the
    // reason a test failed.
    static QString cell(TestWindow &t, int row, int column) {
        return model(t)->index(row, column).data().toString();
    }
    // Waits until the tests have run for what the box and the table hold now.
    static bool settled(TestWindow &t) {
        // A change still in its pause is published now, as Match would.
        t.window().patternOwner()->current();
        // The predicate needs three things at once: every row has a result text, the controller is
        // no longer running, and the tally counts exactly the current rows. A tally left from an
        // earlier, shorter list fails the last check. It gives up after ten seconds.
        return QTest::qWaitFor(
            [&] {
                const TestTally counts = model(t)->tally();
                bool all = true;
                for (int row = 0; row < model(t)->rowCount(); ++row)
                    all = all && !cell(t, row, TestsModel::ResultColumn).isEmpty();
                return all && !t.window().testsController()->isRunning() && counts.total == model(t)->rowCount();
            },
            10000);
    }
};

// Against (\d{4})-(\d+), all three tests pass. After the edit to (\d{4})-(\d), group 2 of 2026-12
// captures only 1, so the group test alone fails and the title drops to 2/3.
void TestTestsPage::testsRunAfterEachChangeOfThePattern() {
    TestWindow t;
    // The tester watches the model through every append and reset below and reports any breach of
    // the item-model contract as a test failure.
    QAbstractItemModelTester tester(model(t), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(title(t), QStringLiteral("测试用例"));
    // The table is also reachable by its object name, which t.find looks up among the window's
    // children.
    QCOMPARE(t.find<QTreeView>(QStringLiteral("超级列表框_测试")), table(t));
    t.setInputs(QStringLiteral("(\\d{4})-(\\d+)"), {});
    model(t)->append({test(QStringLiteral("日期 2026-12")), test(QStringLiteral("none"), Expectation::NoMatch),
                      groupTest(QStringLiteral("2026-12"), 2, QStringLiteral("12"))});
    QVERIFY(settled(t));
    QCOMPARE(title(t), QStringLiteral("测试用例 (通过 3/3)"));
    QCOMPARE(cell(t, 0, TestsModel::ResultColumn), QStringLiteral("通过"));

    // A changed pattern runs them again once the user pauses.
    t.window().ui().expression->setPlainText(QStringLiteral("(\\d{4})-(\\d)"));
    QVERIFY(settled(t));
    QTRY_COMPARE(title(t), QStringLiteral("测试用例 (通过 2/3)"));
    QCOMPARE(cell(t, 2, TestsModel::ResultColumn), QStringLiteral("期望 第 2 组为 “12” 实际 “1”"));
    // Only the failing row carries a ForegroundRole value, the red of the next case's name; a
    // passing row carries none.
    QVERIFY(model(t)->index(2, 0).data(Qt::ForegroundRole).isValid());
    QVERIFY(!model(t)->index(0, 0).data(Qt::ForegroundRole).isValid());

    // So does an option: case-sensitive makes "A" fail.
    model(t)->setTests({test(QStringLiteral("a"))});
    t.window().ui().expression->setPlainText(QStringLiteral("A"));
    QVERIFY(settled(t));
    QTRY_COMPARE(title(t), QStringLiteral("测试用例 (通过 1/1)"));
    // Ticking the case box alone reruns the tests, with no edit to the pattern.
    t.window().ui().checkCase->setChecked(true);
    QTRY_COMPARE(title(t), QStringLiteral("测试用例 (通过 0/1)"));
    QCOMPARE(cell(t, 0, TestsModel::ResultColumn), QStringLiteral("期望 匹配 实际 无匹配"));

    // A pattern that does not compile gives every test its reason.
    t.window().ui().expression->setPlainText(QStringLiteral("(a"));
    // Only the prefix of the reason is checked, so any detail after it may vary.
    QTRY_VERIFY(cell(t, 0, TestsModel::ResultColumn).startsWith(QStringLiteral("正则创建失败")));
}

// Adds a row with the button and types its sample in the inline editor. It then sets a group
// expectation and a match-list expectation through the expectation editor, checking the model
// after each edit and the run after each settle.
void TestTestsPage::typedTestRunsAndAFailureIsRed() {
    TestWindow t;
    // Edits end when the focus leaves them: the window must have it.
    t.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.window()));
    t.setInputs(QStringLiteral("(\\w)(\\d)"), {});
    // The tests tab must be current, or the table's inline editors would not be visible.
    t.window().ui().tabs2->setCurrentIndex(4);
    // Adding a row opens the editor of its sample straight away; the lookup of the QLineEdit below
    // relies on that.
    QTest::mouseClick(t.find<QPushButton>(QStringLiteral("按钮_添加测试")), Qt::LeftButton);
    QCOMPARE(model(t)->rowCount(), 1);
    // The sample's editor is open: type and press Enter.
    auto *sampleEditor = table(t)->viewport()->findChild<QLineEdit *>();
    QVERIFY(sampleEditor && sampleEditor->isVisible());
    QTest::keyClicks(sampleEditor, QStringLiteral("a1 b2"));
    QTest::keyClick(sampleEditor, Qt::Key_Return);
    QTRY_COMPARE(model(t)->tests()[0].sample, QStringLiteral("a1 b2"));

    // The expectation: 第 n 组为, group 2, "1".
    const QModelIndex expect = model(t)->index(0, TestsModel::ExpectColumn);
    table(t)->setCurrentIndex(expect);
    // F2 opens the editor of the current cell, here the expectation cell.
    QTest::keyClick(table(t), Qt::Key_F2);
    auto *kind = t.find<QComboBox>(QStringLiteral("组合框_期望"));
    QVERIFY(kind && kind->isVisible());
    kind->setCurrentIndex(kind->findText(QStringLiteral("第 n 组为")));
    // The group spin box is looked up next to the kind combo box, within the same parent widget.
    auto *group = kind->parentWidget()->findChild<QSpinBox *>();
    QVERIFY(group->isVisible());
    group->setValue(2);
    auto *value = t.find<QPlainTextEdit>(QStringLiteral("编辑框_期望值"));
    value->setFocus();
    QTest::keyClicks(value, QStringLiteral("2"));
    // Ctrl+Return commits the kind, group and value together, as the three model checks right
    // after it show.
    QTest::keyClick(value, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(model(t)->tests()[0].expect, Expectation::Group);
    QCOMPARE(model(t)->tests()[0].group, 2);
    QCOMPARE(model(t)->tests()[0].value, QStringLiteral("2"));
    QVERIFY(settled(t));
    // (\w)(\d) on "a1 b2" captures 1 as group 2 of the first match, not the 2 that was typed, so
    // the only test fails: 0/1.
    QCOMPARE(cell(t, 0, TestsModel::ResultColumn), QStringLiteral("期望 第 2 组为 “2” 实际 “1”"));
    QCOMPARE(title(t), QStringLiteral("测试用例 (通过 0/1)"));

    // 匹配结果为, one text per line, edited the same way; the focus leaving ends the edit too.
    table(t)->setCurrentIndex(expect);
    QTest::keyClick(table(t), Qt::Key_F2);
    kind = t.find<QComboBox>(QStringLiteral("组合框_期望"));
    kind->setCurrentIndex(kind->findText(QStringLiteral("匹配结果为")));
    value = t.find<QPlainTextEdit>(QStringLiteral("编辑框_期望值"));
    // Each line of the value becomes one entry of values. a1 and b2 are the two matches of
    // (\w)(\d) in "a1 b2", so the test then passes 1/1.
    value->setPlainText(QStringLiteral("a1\nb2"));
    t.window().ui().checkGlobal->setFocus();
    QTRY_COMPARE(model(t)->tests()[0].values, QStringList({QStringLiteral("a1"), QStringLiteral("b2")}));
    QVERIFY(settled(t));
    QCOMPARE(title(t), QStringLiteral("测试用例 (通过 1/1)"));
}

void TestTestsPage::importTakesEachNonEmptyLine() {
    TestWindow t;
    // The source text holds a1, an empty line, b2 ended by CRLF, two spaces, and c. The empty line
    // is dropped, and \d matches only a1 and b2, so 2 of the 4 imported tests pass.
    t.setInputs(QStringLiteral("\\d"), QStringLiteral("a1\n\nb2\r\n  \nc"));
    QTest::mouseClick(t.find<QPushButton>(QStringLiteral("按钮_导入测试")), Qt::LeftButton);
    QTRY_COMPARE(model(t)->rowCount(), 4);
    QCOMPARE(cell(t, 0, 0), QStringLiteral("a1"));
    QCOMPARE(cell(t, 1, 0), QStringLiteral("b2"));
    // A line of only spaces counts as non-empty and is kept exactly as it is.
    QCOMPARE(cell(t, 2, 0), QStringLiteral("  "));
    QCOMPARE(cell(t, 3, 0), QStringLiteral("c"));
    // Every imported line gets the default Match expectation.
    for (const PatternTest &each : model(t)->tests())
        QCOMPARE(each.expect, Expectation::Match);
    QVERIFY(settled(t));
    QCOMPARE(title(t), QStringLiteral("测试用例 (通过 2/4)"));
}

void TestTestsPage::doubleClickPutsTheSampleIntoTheSourceText() {
    TestWindow t;
    t.setInputs(QStringLiteral("x"), QStringLiteral("before"));
    model(t)->append({test(QStringLiteral("one")), test(QStringLiteral("第二\r\n行"))});
    t.window().ui().tabs2->setCurrentIndex(4);
    QTreeView *view = table(t);
    // visualRect stays empty until the view has laid the row out, so the clicks wait for that.
    QTRY_VERIFY(view->isVisible() && !view->visualRect(model(t)->index(1, 0)).isEmpty());
    const QPoint at = view->visualRect(model(t)->index(1, 0)).center();
    // The single click selects the row first; the double click then sends its sample to the source
    // text.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    // The sample's CRLF arrives as LF, and tabs2 switches to the page holding the source text.
    QTRY_COMPARE(t.window().ui().sourceText->toPlainText(), QStringLiteral("第二\n行"));
    QCOMPARE(t.window().ui().tabs2->currentWidget(), t.window().ui().sourceText->parentWidget());
    // One step of the source text's undo brings back what it held.
    QTest::keyClick(t.window().ui().sourceText, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.window().ui().sourceText->toPlainText(), QStringLiteral("before"));
}

// A file coming into the source text has the box: a sample is refused with a word, and the file's text is
// what the box ends with.
void TestTestsPage::aSampleWaitsForTheSourceTextsLoad() {
    TestWindow t;
    t.setInputs(QStringLiteral("x"), QStringLiteral("before"));
    model(t)->append({test(QStringLiteral("sample"))});
    t.window().ui().tabs2->setCurrentIndex(4);
    QTreeView *view = table(t);
    QTRY_VERIFY(view->isVisible() && !view->visualRect(model(t)->index(0, 0)).isEmpty());
    const QString path = QDir(t.desktopDir.path()).filePath(QStringLiteral("dropped.txt"));
    writeFile(path, "from the file");
    {
        // While hold lives, the dropped file's load has not finished, as the read-only check
        // shows, so the double click meets a load still under way.
        PoolHold hold;
        t.dropFiles({path});
        QVERIFY(t.window().ui().sourceText->isReadOnly());
        const QPoint at = view->visualRect(model(t)->index(0, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        // Instead of taking the sample, the window puts this wait message in the status line.
        QCOMPARE(t.status(), QStringLiteral("源文本正在载入,请稍候"));
    }
    // With hold gone, settle lets the load end, and the box holds the file's text, not the sample.
    t.settle();
    QTRY_COMPARE(t.window().ui().sourceText->toPlainText(), QStringLiteral("from the file"));
}

void TestTestsPage::deleteRemovesTheSelectedRows() {
    TestWindow t;
    model(t)->append({test(QStringLiteral("0")), test(QStringLiteral("1")), test(QStringLiteral("2")),
                      test(QStringLiteral("3"))});
    QTreeView *view = table(t);
    // Rows 1 and 3 are selected as whole rows. The delete button removes both and keeps samples 0
    // and 2 in their order.
    view->selectionModel()->select(model(t)->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(model(t)->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(t.find<QPushButton>(QStringLiteral("按钮_删除测试")), Qt::LeftButton);
    QCOMPARE(model(t)->rowCount(), 2);
    QCOMPARE(cell(t, 0, 0), QStringLiteral("0"));
    QCOMPARE(cell(t, 1, 0), QStringLiteral("2"));
}

void TestTestsPage::exportedTestsImportAgain() {
    TestWindow t;
    t.setInputs(QStringLiteral("a+"), {});
    // The sample and the expected value start with a NUL and an unpaired high surrogate, so the
    // export and import must carry those characters unchanged for the lists to compare equal.
    PatternTest replace = test(QString(QChar(0)) + QChar(0xd800) + QStringLiteral("aa"), Expectation::Replace);
    // $& stands for the whole match, so the aa in the sample becomes [aa], as the expected value
    // says.
    replace.replacement = QStringLiteral("[$&]");
    replace.value = QString(QChar(0)) + QChar(0xd800) + QStringLiteral("[aa]");
    const QList<PatternTest> tests{test(QStringLiteral("baa")), replace};
    model(t)->append(tests);
    const QString path = QDir(t.desktopDir.path()).filePath(QStringLiteral("mine.json"));
    // The queued path answers the file dialog that the export opens; asked.last().kind then
    // confirms that it was a save dialog.
    t.dialogs.files.push_back(path);
    t.action(QStringLiteral("测试右键菜单"), QStringLiteral("导出测试文件"))->trigger();
    QVERIFY(QFile::exists(path));
    QCOMPARE(t.dialogs.asked.last().kind, QStringLiteral("save"));

    model(t)->setTests({});
    // A second path is queued for the open dialog of the import, after the model has been emptied.
    t.dialogs.files.push_back(path);
    t.action(QStringLiteral("测试右键菜单"), QStringLiteral("导入测试文件"))->trigger();
    QCOMPARE(model(t)->tests(), tests);
    QVERIFY(settled(t));
    QCOMPARE(title(t), QStringLiteral("测试用例 (通过 2/2)"));

    // A file that is no tests file is refused with its reason, and nothing changes.
    writeFile(path, "{\"patterns\": 3}");
    t.dialogs.files.push_back(path);
    t.action(QStringLiteral("测试右键菜单"), QStringLiteral("导入测试文件"))->trigger();
    QCOMPARE(t.dialogs.asked.last().kind, QStringLiteral("tell"));
    // The reason names the patterns key, which here holds the number 3.
    QVERIFY(t.dialogs.asked.last().text.contains(QStringLiteral("patterns")));
    // The refused import leaves the model exactly as the earlier import left it.
    QCOMPARE(model(t)->tests(), tests);
}

void TestTestsPage::boxTestsAreLoadedAndSaved() {
    TestsFile file;
    TestedPattern entry;
    entry.pattern = QStringLiteral("\\d+");
    entry.tests = {test(QStringLiteral("12")), test(QStringLiteral("ab"), Expectation::NoMatch)};
    entry.unknown.insert(QStringLiteral("note"), QStringLiteral("kept"));
    file.patterns.append(entry);
    // bds.txt seeds the expression box with \d+, and bds.tests.json holds that pattern's two tests
    // plus an extra key note that the program does not use.
    TestWindow t([&](const QString &dir) {
        writeFile(QDir(dir).filePath(QStringLiteral("bds.txt")), "\\d+");
        writeFile(QDir(dir).filePath(QStringLiteral("bds.tests.json")), serializeTests(file));
    });
    QCOMPARE(model(t)->tests(), entry.tests);
    QVERIFY(settled(t));
    QCOMPARE(title(t), QStringLiteral("测试用例 (通过 2/2)"));

    // A third test is added so that the close has something to write.
    model(t)->append({test(QStringLiteral("3"))});
    QVERIFY(closeWithYes(t));
    // The save lands in the program directory, which the seeding callback also wrote to.
    const TestsParse saved = parseTests(readFile(QDir(t.programDir.path()).filePath(QStringLiteral("bds.tests.json"))));
    QVERIFY2(saved.ok(), qPrintable(saved.error));
    QCOMPARE(saved.file.patterns.size(), 1);
    QCOMPARE(saved.file.patterns[0].tests.size(), 3);
    QCOMPARE(saved.file.patterns[0].pattern, QStringLiteral("\\d+"));
    // The unknown key survives the load and the save unchanged.
    QCOMPARE(saved.file.patterns[0].unknown.value(QStringLiteral("note")).toString(), QStringLiteral("kept"));
}

void TestTestsPage::savedOptionsComeBackWithTheTests_data() {
    // Each row is one set of options; the expectations are derived from it in the test, so every
    // row should pass 2/2.
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<bool>("global");
    QTest::addColumn<bool>("perLine");
    QTest::newRow("case sensitive") << false << false << true << false;
    QTest::newRow("multiline, not global") << true << true << false << false;
    QTest::newRow("everything ticked") << false << true << true << true;
    QTest::newRow("nothing ticked") << true << false << false << false;
}

// The options saved with the box's tests are ticked again when they are loaded: the tests run as they were
// written for, and a close that changed nothing leaves the file as it was.
void TestTestsPage::savedOptionsComeBackWithTheTests() {
    QFETCH(bool, ignoreCase);
    QFETCH(bool, multiline);
    QFETCH(bool, global);
    QFETCH(bool, perLine);
    // Aggregate order here is ignoreCase, multiline, global, perLine, the order of the data
    // columns.
    const RegexOptions options{ignoreCase, multiline, global, perLine};
    TestsFile file;
    TestedPattern entry;
    entry.pattern = QStringLiteral("^b");
    entry.options = options;
    // Only a case-sensitive search misses "B"; only a multiline one or one line by line finds the second
    // line's "b".
    PatternTest second =
        test(QStringLiteral("a\r\nb"), multiline || perLine ? Expectation::Match : Expectation::NoMatch);
    PatternTest upper = test(QStringLiteral("B"), ignoreCase ? Expectation::Match : Expectation::NoMatch);
    entry.tests = {second, upper};
    file.patterns.append(entry);
    const QByteArray bytes = serializeTests(file);
    TestWindow t([&](const QString &dir) {
        writeFile(QDir(dir).filePath(QStringLiteral("bds.txt")), "^b");
        writeFile(QDir(dir).filePath(QStringLiteral("bds.tests.json")), bytes);
    });
    // The options stored with the box's pattern equal the ones read from the file.
    QCOMPARE(t.window().patternOwner()->now()->options, options);
    // The case box is ticked exactly when ignoreCase is false.
    QCOMPARE(t.find<QCheckBox>(QStringLiteral("选择框_区分大小写"))->isChecked(), !ignoreCase);
    QVERIFY(settled(t));
    QCOMPARE(title(t), QStringLiteral("测试用例 (通过 2/2)"));

    QVERIFY(closeWithYes(t));
    // The file is compared byte for byte with what serializeTests produced before start-up.
    QCOMPARE(readFile(QDir(t.programDir.path()).filePath(QStringLiteral("bds.tests.json"))), bytes);
}

void TestTestsPage::damagedTestsFileIsPutAside() {
    // The JSON breaks off inside a key, so gz.tests.json cannot be parsed.
    const QByteArray damaged = "{\"version\": 1, \"patterns\": [{\"pattern\": \"a\", \"tests\": [{\"sam";
    TestWindow t([&](const QString &dir) {
        writeFile(QDir(dir).filePath(QStringLiteral("bds.txt")), "abc");
        // gz.txt holds one rule per CRLF line in GB18030, its name and pattern split by ----.
        writeFile(QDir(dir).filePath(QStringLiteral("gz.txt")), rw::toGb18030(QStringLiteral("甲----a\r\n")));
        writeFile(QDir(dir).filePath(QStringLiteral("gz.tests.json")), damaged);
    });
    const QDir dir(t.programDir.path());
    // Everything else loads; the message names the file and what is wrong with it.
    QCOMPARE(t.window().ui().expression->toPlainText(), QStringLiteral("abc"));
    QCOMPARE(t.window().ui().rulesList->model()->rowCount(), 1);
    // The message shows up after start-up, hence the polling wait.
    QTRY_VERIFY(!t.dialogs.asked.isEmpty());
    QCOMPARE(t.dialogs.asked.last().kind, QStringLiteral("tell"));
    QVERIFY(t.dialogs.asked.last().text.contains(QStringLiteral("gz.tests.json")));
    QVERIFY(t.dialogs.asked.last().text.contains(QStringLiteral("gz.tests.json.damaged")));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("gz.tests.json.damaged"))), damaged);
    // The damaged file is moved aside, not copied: gz.tests.json no longer exists.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gz.tests.json"))));

    // A save writes no empty file in its place; the damaged one stays aside.
    QVERIFY(closeWithYes(t));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gz.tests.json"))));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("gz.tests.json.damaged"))), damaged);
}

void TestTestsPage::laterVersionTestsFilesAreLeftAlone() {
    // The box's file claims version 2 and holds patterns as an object. It is still reported as
    // newer, not as damaged, so the version decides before the shape is examined.
    const QByteArray boxTests = R"({"version": 2, "patterns": {"abc": [{"sample": "abc"}]}})";
    const QByteArray ruleTests = R"({"version": 3, "patterns": [{"name": "甲", "pattern": "a", "tests": []}]})";
    TestWindow t([&](const QString &dir) {
        writeFile(QDir(dir).filePath(QStringLiteral("bds.txt")), "abc");
        writeFile(QDir(dir).filePath(QStringLiteral("gz.txt")), rw::toGb18030(QStringLiteral("甲----a\r\n")));
        writeFile(QDir(dir).filePath(QStringLiteral("bds.tests.json")), boxTests);
        writeFile(QDir(dir).filePath(QStringLiteral("gz.tests.json")), ruleTests);
    });
    const QDir dir(t.programDir.path());
    // The pattern also catches any .damaged copy, so the lists show that nothing was renamed or
    // added.
    const auto testsFiles = [&] {
        return dir.entryList({QStringLiteral("*.tests.json*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    // Said once at start-up, as a newer program's files and not as damage; both stay as they are.
    QCOMPARE(t.window().ui().expression->toPlainText(), QStringLiteral("abc"));
    QCOMPARE(t.window().ui().rulesList->model()->rowCount(), 1);
    QTRY_VERIFY(!t.dialogs.asked.isEmpty());
    // A single dialog covers both files, listing gz.tests.json before bds.tests.json.
    QCOMPARE(t.dialogs.asked.size(), 1);
    QCOMPARE(t.dialogs.asked.last().kind, QStringLiteral("tell"));
    QCOMPARE(t.dialogs.asked.last().text,
             QStringLiteral("以下测试文件由较新版本的本工具写入,其中的测试未能载入;请用较新版本打开:\r\n"
                            "gz.tests.json: 版本 3,由较新版本的本工具写入 (本工具只能读取版本 1); "
                            "该文件保持原样,不会被覆盖\r\n"
                            "bds.tests.json: 版本 2,由较新版本的本工具写入 (本工具只能读取版本 1); "
                            "该文件保持原样,不会被覆盖"));
    QCOMPARE(testsFiles(), (QStringList{QStringLiteral("bds.tests.json"), QStringLiteral("gz.tests.json")}));

    // Tests added meanwhile are not written over them at close.
    model(t)->append({test(QStringLiteral("abc"))});
    QVERIFY(closeWithYes(t));
    QCOMPARE(testsFiles(), (QStringList{QStringLiteral("bds.tests.json"), QStringLiteral("gz.tests.json")}));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("bds.tests.json"))), boxTests);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("gz.tests.json"))), ruleTests);
}

void TestTestsPage::ruleTestsTravelWithTheRule() {
    TestsFile file;
    TestedPattern entry;
    entry.name = QStringLiteral("年月");
    entry.pattern = QStringLiteral("(\\d{4})-(\\d+)");
    entry.options.global = false;
    // The second test is wrong on purpose: (\d+) captures 12 from 2026-12, not 1, so the rule
    // passes 1 of 2.
    entry.tests = {groupTest(QStringLiteral("2026-12"), 1, QStringLiteral("2026")),
                   groupTest(QStringLiteral("2026-12"), 2, QStringLiteral("1"))};
    file.patterns.append(entry);
    TestWindow t([&](const QString &dir) {
        writeFile(QDir(dir).filePath(QStringLiteral("gz.txt")),
                  rw::toGb18030(QStringLiteral("数字----\\d+\r\n年月----(\\d{4})-(\\d+)----年和月\r\n")));
        writeFile(QDir(dir).filePath(QStringLiteral("gz.tests.json")), serializeTests(file));
    });
    QAbstractItemModel *rules = t.window().ui().rulesList->model();
    // The rule with a failing test shows it; the rule without tests shows nothing.
    QTRY_COMPARE(rules->index(1, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("测试: 通过 1/2"));
    // A rule with a failing test carries an icon in column 0.
    QVERIFY(!rules->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!rules->index(0, 0).data(Qt::ToolTipRole).isValid());
    QVERIFY(!rules->index(0, 0).data(Qt::DecorationRole).isValid());

    // Into the box: the pattern, its options and its tests.
    t.window().ui().rulesList->setCurrentIndex(rules->index(1, 0));
    t.action(QStringLiteral("规则右键菜单"), QStringLiteral("填入表达式框"))->trigger();
    QCOMPARE(t.window().ui().expression->toPlainText(), entry.pattern);
    // The rule's global option set to false reaches the box's global check box.
    QVERIFY(!t.window().ui().checkGlobal->isChecked());
    QCOMPARE(model(t)->tests(), entry.tests);
    QVERIFY(settled(t));
    QCOMPARE(title(t), QStringLiteral("测试用例 (通过 1/2)"));

    // Mended in the box, written back to the rule: the rule passes.
    model(t)->setData(model(t)->index(1, TestsModel::ExpectColumn),
                      QVariant::fromValue(groupTest({}, 2, QStringLiteral("12"))));
    // The rule's own tests are replaced only once the user says so.
    t.dialogs.yesNo.push_back(false);
    t.action(QStringLiteral("规则右键菜单"), QStringLiteral("用表达式框更新此规则"))->trigger();
    QCOMPARE(t.dialogs.asked.last().kind, QStringLiteral("yesno"));
    // After the No, the rule still shows its old 1/2.
    QCOMPARE(rules->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("测试: 通过 1/2"));
    t.dialogs.yesNo.push_back(true);
    t.action(QStringLiteral("规则右键菜单"), QStringLiteral("用表达式框更新此规则"))->trigger();
    QTRY_COMPARE(rules->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("测试: 通过 2/2"));
    // Once the rule passes, it has no icon.
    QVERIFY(!rules->index(1, 0).data(Qt::DecorationRole).isValid());

    // A new rule from the box takes the tests too.
    t.dialogs.texts.push_back(QStringLiteral("年月2"));
    t.action(QStringLiteral("规则右键菜单"), QStringLiteral("将表达式框添加为规则"))->trigger();
    QCOMPARE(rules->rowCount(), 3);
    QCOMPARE(rules->index(2, 0).data().toString(), QStringLiteral("年月2"));
    QTRY_COMPARE(rules->index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("测试: 通过 2/2"));

    // Editing a rule's expression keeps its tests and runs them again.
    rules->setData(rules->index(2, 1), QStringLiteral("(\\d{4})-(\\d)"));
    QTRY_COMPARE(rules->index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("测试: 通过 1/2"));

    // Putting another rule in asks first: the box's tests would be replaced.
    t.window().ui().rulesList->setCurrentIndex(rules->index(0, 0));
    // Answering No leaves both the box's expression and its two tests untouched.
    t.dialogs.yesNo.push_back(false);
    t.action(QStringLiteral("规则右键菜单"), QStringLiteral("填入表达式框"))->trigger();
    QCOMPARE(t.window().ui().expression->toPlainText(), entry.pattern);
    QCOMPARE(model(t)->rowCount(), 2);

    // gz.txt keeps its format; gz.tests.json holds each rule's tests under its name and pattern.
    const QByteArray rulesBefore = readFile(QDir(t.programDir.path()).filePath(QStringLiteral("gz.txt")));
    QVERIFY(closeWithYes(t));
    const TestsParse saved =
        parseTests(readFile(QDir(t.programDir.path()).filePath(QStringLiteral("gz.tests.json"))));
    QVERIFY2(saved.ok(), qPrintable(saved.error));
    // Only 年月 and 年月2 are saved; 数字 has no tests and gets no entry.
    QCOMPARE(saved.file.patterns.size(), 2);
    QCOMPARE(saved.file.patterns[0].name, QStringLiteral("年月"));
    QCOMPARE(saved.file.patterns[1].name, QStringLiteral("年月2"));
    QCOMPARE(saved.file.patterns[1].pattern, QStringLiteral("(\\d{4})-(\\d)"));
    QCOMPARE(saved.file.patterns[1].tests.size(), 2);
    QCOMPARE(readFile(QDir(t.programDir.path()).filePath(QStringLiteral("gz.txt"))),
             rulesBefore + rw::toGb18030(QStringLiteral("年月2----(\\d{4})-(\\d)\r\n")));
}

void TestTestsPage::runAllTestsReports() {
    TestsFile file;
    // Both rules 甲 and 乙 use pattern a, with a expected to match and b not to, so all 4 tests
    // pass.
    for (const char *name : {"甲", "乙"}) {
        TestedPattern entry;
        entry.name = QString::fromUtf8(name);
        entry.pattern = QStringLiteral("a");
        entry.tests = {test(QStringLiteral("a")), test(QStringLiteral("b"), Expectation::NoMatch)};
        file.patterns.append(entry);
    }
    TestWindow t([&](const QString &dir) {
        writeFile(QDir(dir).filePath(QStringLiteral("gz.txt")), rw::toGb18030(QStringLiteral("甲----a\r\n乙----a\r\n")));
        writeFile(QDir(dir).filePath(QStringLiteral("gz.tests.json")), serializeTests(file));
    });
    QAction *runAll = t.action(QStringLiteral("规则右键菜单"), QStringLiteral("运行全部测试"));
    runAll->trigger();
    // Each run reports through exactly one dialog, counted in asked.
    QTRY_COMPARE(t.dialogs.asked.size(), 1);
    QCOMPARE(t.dialogs.asked.last().text, QStringLiteral("全部 2 条规则的 4 个测试通过"));

    QAbstractItemModel *rules = t.window().ui().rulesList->model();
    // Setting 乙's expression to b flips both of its tests, so the report lists 乙 at 0/2 with a
    // warning icon.
    rules->setData(rules->index(1, 1), QStringLiteral("b"));
    runAll->trigger();
    QTRY_COMPARE(t.dialogs.asked.size(), 2);
    QCOMPARE(t.dialogs.asked.last().text, QStringLiteral("以下规则的测试未通过:\n乙: 通过 0/2"));
    QCOMPARE(t.dialogs.asked.last().icon, Dialogs::Icon::Warning);
}

// Creates the application object and runs every slot of TestTestsPage. The .moc include supplies
// the meta-object code for the class declared in this .cpp.
QTEST_MAIN(TestTestsPage)
#include "tst_testspage.moc"
