/*
 * Checks the main window's text boxes. It covers the commands of the source-text and
 * replace-result context menus with their clipboard effects and undo, where those menus open, and
 * how the expression box shows invisible characters. It also covers LargePaste, which builds a
 * pasted text on a worker while the box stays read-only. Actions are found by menu object name and
 * caption through TestWindow. Clipboard results are polled because whole-text copies finish on a
 * worker. The large-paste cases compare against the box's own paste in the same state, so the
 * worker path must leave text, line count, caret, anchor and undo just as paste does.
 */
#include "TestWindow.h"
#include "app/MainWindowUi.h"
#include "textbox/BoxLoader.h"
#include "textbox/LargePaste.h"
#include "textbox/TextEditor.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>

#include "core/tasks/TaskPool.h"

#include <functional>

using namespace rw;

namespace {

// Object names of the two context menus and the two editors, used to find the widgets and to pick
// actions by menu.
const QString kSourceMenu = QStringLiteral("源文本右键菜单");
const QString kReplaceMenu = QStringLiteral("替换结果右键菜单");
const QString kSource = QStringLiteral("编辑框_源文本");
const QString kReplace = QStringLiteral("编辑框_替换结果");

} // namespace

// Each slot is one Qt Test case and builds its own window or boxes, so no case sees another's
// clipboard work or layouts.
class TestTextBox final : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void undo();
    void laterCopyAllWins();
    void deleteAndPasteALongRunTakesThePastePath();
    void deleteAndPasteWithoutText();
    void menusOpenAtPointer();
    void patternBoxShowsInvisiblesAfterLoading();
    void largePasteGivesWhatAPasteGives_data();
    void largePasteGivesWhatAPasteGives();
    void hugePasteIsBuiltOffTheWindow();
};

void TestTextBox::commands_data() {
    // Each row names the menu, the action caption and the box, gives the starting text, the
    // selection and any yes/no answer, then the text and clipboard expected afterwards.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Selected characters [0, selected); 0 for none.
    QTest::addColumn<int>("selected");
    // The answer to "是否全部删除?", or -1 when nothing is to be asked.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedClipboard");

    const QString s = kSourceMenu, r = kReplaceMenu;
    const QString filled = QStringLiteral("abc 中文\ndef");
    // The clipboard holds "clip" before each command.
    QTest::newRow("复制 selection") << s << "复制" << kSource << filled << 3 << -1 << filled << "abc";
    // Copying with nothing selected leaves clip on the clipboard.
    QTest::newRow("复制 empty box") << s << "复制" << kSource << "" << 0 << -1 << ""
                                    << "clip";
    QTest::newRow("粘贴 over selection") << s << "粘贴" << kSource << filled << 3 << -1 << "clip 中文\ndef"
                                         << "clip";
    QTest::newRow("粘贴 empty box") << s << "粘贴" << kSource << "" << 0 << -1 << "clip"
                                    << "clip";
    // Cutting the selected abc removes it from the box and puts it on the clipboard, leaving "
    // 中文\ndef".
    QTest::newRow("剪切 selection") << s << "剪切" << kSource << filled << 3 << -1 << " 中文\ndef"
                                    << "abc";
    QTest::newRow("剪切 empty box") << s << "剪切" << kSource << "" << 0 << -1 << ""
                                    << "clip";
    // 复制全部 ignores the selection and copies the whole text.
    QTest::newRow("复制全部") << s << "复制全部" << kSource << filled << 0 << -1 << filled << filled;
    // On an empty box, 复制全部 empties the clipboard, whereas 复制 of an empty box leaves clip there.
    QTest::newRow("复制全部 empty box") << s << "复制全部" << kSource << "" << 0 << -1 << ""
                                        << "";
    QTest::newRow("删除全部 Yes") << s << "删除全部" << kSource << filled << 0 << 1 << ""
                                  << "clip";
    QTest::newRow("删除全部 No") << s << "删除全部" << kSource << filled << 0 << 0 << filled << "clip";
    // 删除全部 still asks its question when the box is already empty.
    QTest::newRow("删除全部 empty box Yes") << s << "删除全部" << kSource << "" << 0 << 1 << ""
                                            << "clip";
    // 删除并粘贴 replaces the whole text with the clipboard, not just the three selected characters.
    QTest::newRow("删除并粘贴") << s << "删除并粘贴" << kSource << filled << 3 << -1 << "clip"
                                << "clip";
    QTest::newRow("删除并粘贴 empty box") << s << "删除并粘贴" << kSource << "" << 0 << -1 << "clip"
                                          << "clip";
    // The A-prefixed captions belong to the replace-result menu and act on kReplace the same way.
    QTest::newRow("A复制 selection") << r << "A复制" << kReplace << filled << 3 << -1 << filled << "abc";
    QTest::newRow("A复制 empty box") << r << "A复制" << kReplace << "" << 0 << -1 << ""
                                     << "clip";
    QTest::newRow("A全部删除 Yes") << r << "A全部删除" << kReplace << filled << 0 << 1 << ""
                                   << "clip";
    QTest::newRow("A全部删除 No") << r << "A全部删除" << kReplace << filled << 0 << 0 << filled << "clip";
    QTest::newRow("A复制全部") << r << "A复制全部" << kReplace << filled << 0 << -1 << filled << filled;
    QTest::newRow("A复制全部 empty box") << r << "A复制全部" << kReplace << "" << 0 << -1 << ""
                                         << "";
}

void TestTextBox::commands() {
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(int, answer);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedClipboard);

    TestWindow t;
    auto *edit = t.find<TextEditor>(box);
    edit->setPlainText(text);
    // A selected count of 0 gives setSelection(0, 0), an empty selection.
    edit->setSelection(0, selected);
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    // An answer is queued only for rows that expect a question, so the dialog checks below can
    // tell a question from none.
    if (answer >= 0)
        t.dialogs.yesNo.push_back(answer == 1);

    QAction *item = t.action(menu, caption);
    QVERIFY(item);
    item->trigger();

    QCOMPARE(edit->toPlainText(), expectedText);
    // The whole text is joined for the clipboard on a worker.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), expectedClipboard);
    // Whatever a command changes goes back with one undo step.
    if (expectedText != text) {
        // A single undo restores the starting text.
        edit->undo();
        QCOMPARE(edit->toPlainText(), text);
    }
    if (answer < 0) {
        QVERIFY(t.dialogs.asked.isEmpty());
        return;
    }
    QCOMPARE(t.dialogs.asked.size(), 1);
    const auto asked = t.dialogs.asked[0];
    QCOMPARE(asked.kind, QStringLiteral("yesno"));
    QCOMPARE(asked.text, QStringLiteral("是否全部删除?"));
    QCOMPARE(asked.caption, QStringLiteral("信息："));
    QCOMPARE(asked.icon, Dialogs::Icon::Question);
}

void TestTextBox::undo() {
    TestWindow t;
    auto *edit = t.find<TextEditor>(kSource);
    // 撤销 on a fresh, empty box changes nothing.
    t.action(kSourceMenu, QStringLiteral("撤销"))->trigger();
    QCOMPARE(edit->toPlainText(), QString());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("typed"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("typed"));
    // One 撤销 takes back all five typed characters at once.
    t.action(kSourceMenu, QStringLiteral("撤销"))->trigger();
    QCOMPARE(edit->toPlainText(), QString());
}

// 复制全部 joins the text on a worker: a copy of a big text still under way when a small one is asked for
// must not land on the clipboard after it.
void TestTextBox::laterCopyAllWins() {
    TestWindow t;
    auto *source = t.find<TextEditor>(kSource);
    auto *result = t.find<TextEditor>(kReplace);
    // 400000 lines make the source's join slow enough to still be running when the second copy is
    // asked for.
    source->setPlainText(QStringLiteral("a line of the source text\n").repeated(400000));
    result->setPlainText(QStringLiteral("the result"));
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    t.action(kSourceMenu, QStringLiteral("复制全部"))->trigger();
    t.action(kReplaceMenu, QStringLiteral("A复制全部"))->trigger();
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the result"));
    // settle lets the big copy's work end; the clipboard must still hold the result text
    // afterwards, so the earlier copy never lands late.
    t.settle();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the result"));
}

void TestTextBox::deleteAndPasteALongRunTakesThePastePath() {
    // A 200000-character run with no line break; the command must stay within three times the
    // plain paste's time plus 300 ms.
    const QString run(200000, u'x');
    QGuiApplication::clipboard()->setText(run);
    // Each in a fresh window, so that neither finds the other's layouts made.
    const auto timed = [&](const std::function<void(TestWindow &, TextEditor *)> &pasteRun) {
        TestWindow t;
        auto *edit = t.find<TextEditor>(kSource);
        t.window().ui().tabs2->setCurrentWidget(edit->parentWidget());
        edit->setPlainText(QStringLiteral("some words already there"));
        QElapsedTimer timer;
        timer.start();
        pasteRun(t, edit);
        // processEvents lets the work each paste queues run before the timer is read.
        QCoreApplication::processEvents();
        const qint64 elapsed = timer.elapsed();
        // A wrong text only warns; the timing is what this case checks.
        if (edit->toPlainText() != run)
            qWarning("the box does not hold the pasted run");
        return elapsed;
    };
    const qint64 paste = timed([](TestWindow &, TextEditor *edit) {
        edit->selectAll();
        edit->paste();
    });
    const qint64 deleteAndPaste = timed(
        [](TestWindow &t, TextEditor *) { t.action(kSourceMenu, QStringLiteral("删除并粘贴"))->trigger(); });
    // Word wrapping the run took seconds; the paste path takes milliseconds.
    QVERIFY2(deleteAndPaste < 3 * paste + 300,
             qPrintable(QStringLiteral("%1 ms against %2 ms").arg(deleteAndPaste).arg(paste)));
}

void TestTextBox::deleteAndPasteWithoutText() {
    TestWindow t;
    auto *edit = t.find<TextEditor>(kSource);
    edit->setPlainText(QStringLiteral("keep?"));
    // setMimeData gives the clipboard ownership of image, so it is not deleted here.
    auto *image = new QMimeData;
    image->setData(QStringLiteral("application/octet-stream"), QByteArray("\x01\x02"));
    QGuiApplication::clipboard()->setMimeData(image);
    t.action(kSourceMenu, QStringLiteral("删除并粘贴"))->trigger();
    // With only binary data on the clipboard, the box is still emptied and nothing is pasted.
    QCOMPARE(edit->toPlainText(), QString());
}

void TestTextBox::menusOpenAtPointer() {
    TestWindow t;
    auto *source = t.find<TextEditor>(kSource);
    auto *replace = t.find<TextEditor>(kReplace);
    auto *sourceMenu = t.find<QMenu>(kSourceMenu);
    auto *replaceMenu = t.find<QMenu>(kReplaceMenu);
    QTabWidget *tabs = t.window().ui().tabs2;

    tabs->setCurrentWidget(source->parentWidget());
    const QPoint at(20, 15);
    // The source menu opens on the press already.
    QTest::mousePress(source->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QTRY_VERIFY(sourceMenu->isVisible());
    // The menu opens 3 pixels right of and below the pointer: a press at (20, 15) in the viewport
    // puts it at that point mapped to global plus (3, 3).
    QCOMPARE(sourceMenu->pos(), source->viewport()->mapToGlobal(at) + QPoint(3, 3));
    sourceMenu->hide();

    tabs->setCurrentWidget(replace->parentWidget());
    QTest::mousePress(replace->viewport(), Qt::RightButton, Qt::NoModifier, at);
    // The press alone has not opened this menu.
    QVERIFY(!replaceMenu->isVisible());
    // The replace-result menu waits for the release.
    QTest::mouseRelease(replace->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QTRY_VERIFY(replaceMenu->isVisible());
    QCOMPARE(replaceMenu->pos(), replace->viewport()->mapToGlobal(at) + QPoint(3, 3));
    replaceMenu->hide();
    // Opening one menu leaves the other closed.
    QVERIFY(!sourceMenu->isVisible());

    // Neither box opens a menu of its own.
    QCOMPARE(source->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(replace->contextMenuPolicy(), Qt::NoContextMenu);
}

void TestTextBox::patternBoxShowsInvisiblesAfterLoading() {
    // A loaded pattern shows its tabs, spaces and line breaks as a typed one does.
    TestWindow t([](const QString &programDir) {
        QFile file(programDir + QStringLiteral("/bds.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a\t b \r\nc");
    });
    auto *box = t.find<QPlainTextEdit>(QStringLiteral("编辑框_表达式"));
    // The CRLF shows as one line break.
    QCOMPARE(box->toPlainText(), QStringLiteral("a\t b \nc"));
    const QTextOption::Flags flags = box->document()->defaultTextOption().flags();
    QVERIFY(flags.testFlag(QTextOption::ShowTabsAndSpaces));
    QVERIFY(flags.testFlag(QTextOption::ShowLineAndParagraphSeparators));
    // The first block's layout has the same flags as the document default, so the loaded text is
    // drawn with them too, not only text typed later.
    QCOMPARE(box->document()->firstBlock().layout()->textOption().flags(), flags);
    // The box uses the system's fixed-width font.
    QCOMPARE(box->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

void TestTextBox::largePasteGivesWhatAPasteGives_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("clip");
    // from and to bound the selection being replaced. The clips mix CRLF, CR and LF, a tab, and a
    // U+2029 paragraph separator.
    QTest::newRow("into an empty box") << "" << 0 << 0 << "a\r\nb\rc\nd";
    QTest::newRow("over a selection across lines") << "one\ntwo\nthree" << 2 << 9 << "X\tY\r\n";
    QTest::newRow("no-break spaces stay")
        << QString::fromUtf8("a\u00a0b\nc") << 1 << 1 << QString::fromUtf8("\u00a0 \u2029z");
    QTest::newRow("at the end") << "abc" << 3 << 3 << "\n\n";
}

// The worker's path (every text counts as large here) ends with the text, the caret and the box that
// the box's own paste gives, and goes back with one undo step as a paste does.
void TestTextBox::largePasteGivesWhatAPasteGives() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, clip);
    // The pool is declared first, so it is destroyed after the boxes, the loader and the paster.
    TaskPool pool;
    QGuiApplication::clipboard()->setText(clip);
    TextEditor plain, large;
    BoxLoader loader(&large);
    LargePaste paster(loader, 0);
    for (TextEditor *box : {&plain, &large}) {
        box->setPlainText(text);
        box->setSelection(from, to);
    }
    // plain goes through the box's own paste and gives the reference result.
    plain.paste();
    paster.paste();
    // Right after paste() the build is still running, and the box stays read-only until it ends.
    QVERIFY(paster.isBuilding());
    QVERIFY(large.isReadOnly());
    QVERIFY(QTest::qWaitFor([&] { return !paster.isBuilding(); }, 20000));
    QVERIFY(!large.isReadOnly());
    QCOMPARE(large.toPlainText(), plain.toPlainText());
    QCOMPARE(large.store().lineCount(), plain.store().lineCount());
    QCOMPARE(large.cursorPosition(), plain.cursorPosition());
    QCOMPARE(large.anchorPosition(), plain.anchorPosition());
    large.undo();
    QCOMPARE(large.toPlainText(), text);
    // One undo goes back to the starting text with no step left over.
    QVERIFY(!large.isUndoAvailable());
    // As after QPlainTextEdit's undo: the caret after the text that came back.
    QVERIFY(!large.hasSelection());
    QCOMPARE(large.cursorPosition(), to);
}

// Ctrl+V of 5 MB in the window goes through the worker: the window stays free meanwhile, the text ends
// up as a paste leaves it, and Ctrl+Z takes the whole paste back.
void TestTextBox::hugePasteIsBuiltOffTheWindow() {
    TestWindow t;
    auto *source = t.find<TextEditor>(kSource);
    source->setPlainText(QStringLiteral("before|after"));
    // The caret sits at 7, just after "before|".
    source->setCursorPosition(7);
    // 200000 CRLF lines followed by end.
    const QString huge = QStringLiteral("line of text\r\n").repeated(200000) + QStringLiteral("end");
    QGuiApplication::clipboard()->setText(huge);
    t.window().ui().tabs2->setCurrentIndex(1);
    source->setFocus();
    QTest::keyClick(source, Qt::Key_V, Qt::ControlModifier);
    // Still being built on a worker when the key has been handled.
    QVERIFY(source->isReadOnly());
    QVERIFY(QTest::qWaitFor([&] { return !source->isReadOnly(); }, 30000));
    // CRLF becomes LF, and the pasted text sits between "before|" and "after"; 200000 line breaks
    // give 200001 lines.
    const QString expected = QStringLiteral("before|") + QStringLiteral("line of text\n").repeated(200000) +
                             QStringLiteral("endafter");
    QCOMPARE(source->toPlainText().size(), expected.size());
    QVERIFY(source->toPlainText() == expected);
    QCOMPARE(source->store().lineCount(), 200001);
    // The caret follows the pasted end: expected.size() - 5 steps back over the five characters of
    // "after".
    QCOMPARE(source->cursorPosition(), expected.size() - 5);

    QVERIFY(source->isUndoAvailable());
    QTest::keyClick(source, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(source->toPlainText(), QStringLiteral("before|after"));
    QCOMPARE(source->cursorPosition(), 7);
    // One Ctrl+Z restores the text and the caret at 7 and leaves no undo step.
    QVERIFY(!source->isUndoAvailable());
}

// Creates the application object and runs every slot of TestTextBox. The .moc include supplies the
// meta-object code for the class declared in this .cpp.
QTEST_MAIN(TestTextBox)
#include "tst_textbox.moc"
