/*
 * GUI tests for the dialog that turns the current pattern into code snippets. The page is opened
 * from the generate button, from the controller directly, or from the expression box's context
 * menu. The tests check that it lists every converter target in the table's order and that its
 * snippets carry the converted pattern, the source text and the replacement. They also check that
 * it follows a pattern edit after a pause, marks converter warnings in the expression box until
 * closed, and shows only an error for a pattern that does not parse.
 */
#include "TestWindow.h"
#include "app/MainWindowUi.h"
#include "convert/CodeController.h"
#include "core/convert/TargetDialect.h"
#include "pattern/PatternOwner.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace rw;

class TestCodePage final : public QObject {
    Q_OBJECT
private slots:
    void buttonOpensTheSnippetsOfEachTarget();
    void warningsAreMarkedInThePatternBox();
    void invalidPatternGivesItsReasonAndNoCode();
    void expressionMenuOpensThePage();

private:
    // The helpers look up widgets under the controller's dialog by object name, so they only make
    // sense once a test has opened the page.
    static QDialog *dialog(TestWindow &t) { return t.window().codeController()->dialog(); }
    static QPlainTextEdit *code(TestWindow &t, const char *name) {
        return dialog(t)->findChild<QPlainTextEdit *>(QString::fromUtf8(name));
    }
    static QListWidget *notes(TestWindow &t) {
        return dialog(t)->findChild<QListWidget *>(QStringLiteral("列表_转换说明"));
    }
};

void TestCodePage::buttonOpensTheSnippetsOfEachTarget() {
    TestWindow t;
    t.setInputs(QStringLiteral("(\\d+)-(\\d+)"), QStringLiteral("1-2 33-44"));
    QTest::mouseClick(t.find<QPushButton>(QStringLiteral("按钮_生成代码")), Qt::LeftButton);
    QVERIFY(dialog(t) && dialog(t)->isVisible());
    auto *target = dialog(t)->findChild<QComboBox *>(QStringLiteral("组合框_目标语言"));
    QVERIFY(target);
    QStringList titles;
    for (int i = 0; i < target->count(); ++i)
        titles << target->itemText(i);
    // Every language of the converter's table, in its order.
    QStringList rows;
    for (const rw::TargetDialect &dialect : rw::convertTargets())
        rows << dialect.title;
    QCOMPARE(titles, rows);
    QCOMPARE(titles.first(), QStringLiteral("JavaScript"));
    QVERIFY(titles.contains(QStringLiteral("Kotlin (kotlin.text.Regex)")));
    // The snippets carry the converted pattern, the source text as their subject, and the replacement.
    QVERIFY(code(t, "编辑框_代码")->toPlainText().contains(QStringLiteral("/(\\d+)-(\\d+)/gi")));
    QVERIFY(code(t, "编辑框_代码")->toPlainText().contains(QStringLiteral("1-2 33-44")));
    QVERIFY(!code(t, "编辑框_替换代码")->toPlainText().isEmpty());

    // Another target: another language; a changed pattern follows after the pause.
    target->setCurrentIndex(target->findText(QStringLiteral("Python 3")) >= 0
                                ? target->findText(QStringLiteral("Python 3"))
                                : 1);
    QVERIFY(code(t, "编辑框_代码")->toPlainText().contains(QStringLiteral("import re")));
    t.window().ui().expression->setPlainText(QStringLiteral("x(\\d)"));
    // QTRY_VERIFY polls because the snippet is rebuilt only after the pause that follows an edit.
    QTRY_VERIFY(code(t, "编辑框_代码")->toPlainText().contains(QStringLiteral("x(\\d)")));
}

void TestCodePage::warningsAreMarkedInThePatternBox() {
    TestWindow t;
    // Go has no back references: the warning names \1 and the box marks it.
    t.setInputs(QStringLiteral("(a)b\\1"), QStringLiteral("aba"));
    t.window().codeController()->open();
    auto *target = dialog(t)->findChild<QComboBox *>(QStringLiteral("组合框_目标语言"));
    // The target is chosen by its item data, the ConvertTarget value as an int, so a changed title
    // does not break the choice.
    target->setCurrentIndex(target->findData(int(ConvertTarget::Go)));
    QVERIFY(notes(t)->count() > 0);
    QVERIFY(notes(t)->item(0)->text().contains(QStringLiteral("\\1")));
    QPlainTextEdit *box = t.window().ui().expression;
    // Collects the text under each extra selection of the expression box, which is how the page
    // draws its warning marks.
    const auto marked = [&] {
        QStringList texts;
        for (const QTextEdit::ExtraSelection &s : box->extraSelections())
            texts << s.cursor.selectedText();
        return texts;
    };
    QVERIFY(marked().contains(QStringLiteral("\\1")));
    // Picking the warning selects its construct.
    notes(t)->setCurrentRow(0);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("\\1"));
    // Closed, the page leaves no mark behind.
    dialog(t)->close();
    QVERIFY(!marked().contains(QStringLiteral("\\1")));
}

void TestCodePage::invalidPatternGivesItsReasonAndNoCode() {
    TestWindow t;
    t.setInputs(QStringLiteral("a(b"), {});
    t.window().codeController()->open();
    // The code box holds the failure message instead of code and must not echo the broken pattern;
    // the notes list gives one entry for the reason.
    QVERIFY(code(t, "编辑框_代码")->toPlainText().startsWith(QStringLiteral("正则创建失败")));
    QVERIFY(!code(t, "编辑框_代码")->toPlainText().contains(QStringLiteral("a(b")));
    QCOMPARE(notes(t)->count(), 1);
}

void TestCodePage::expressionMenuOpensThePage() {
    TestWindow t;
    QPlainTextEdit *box = t.window().ui().expression;
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(box, &request);
    // The menu may be a child of the window or of the box, so both are searched.
    QMenu *menu = t.window().findChild<QMenu *>(QStringLiteral("表达式右键菜单"));
    if (!menu)
        menu = box->findChild<QMenu *>(QStringLiteral("表达式右键菜单"));
    QVERIFY(menu);
    QAction *open = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("生成代码..."))
            open = action;
    QVERIFY(open);
    // The standard items are still there.
    QVERIFY(menu->actions().size() > 3);
    open->trigger();
    QVERIFY(dialog(t) && dialog(t)->isVisible());
    menu->close();
}

// QTEST_MAIN runs each private slot as a test; the moc include supplies the Q_OBJECT code for a
// class declared in this source file.
QTEST_MAIN(TestCodePage)
#include "tst_codepage.moc"
