#include "TestWindow.h"
#include "app/MainWindowUi.h"
#include "core/regex/BacktrackCost.h"
#include "core/textbox/TextStore.h"
#include "core/patterntests/PatternTests.h"
#include "debugger/DebuggerController.h"
#include "debugger/TextOffsets.h"
#include "match/MatchController.h"
#include "pattern/PatternOwner.h"
#include "pattern/explain/CostController.h"
#include "patterntests/TestsController.h"
#include "results/ResultsModel.h"
#include "results/ResultsView.h"
#include "textbox/TextEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

using namespace rw;
using namespace Qt::StringLiterals;

namespace {

DebuggerController *debugger(TestWindow &t) {
    return t.window().debuggerController();
}

// Waits until the debugger shows a trace recorded to its end for pattern.
bool waitForTrace(TestWindow &t, const QString &pattern, int timeoutMs = 30000) {
    return QTest::qWaitFor(
        [&] {
            DebuggerController *d = debugger(t);
            return d->trace() && !d->runState().isRunning() && d->trace()->pattern() == pattern;
        },
        timeoutMs);
}

// Opens the debugger from its button over the source text, the caret at caret.
bool openFromButton(TestWindow &t, const QString &pattern, const QString &source, qsizetype caret = 0) {
    t.setInputs(pattern, source);
    t.window().ui().sourceText->setCursorPosition(caret);
    QTest::mouseClick(t.find<QPushButton>(u"按钮_调试"_s), Qt::LeftButton);
    return waitForTrace(t, pattern);
}

QString label(TestWindow &t, const char *name) {
    return t.find<QLabel>(QString::fromUtf8(name))->text();
}

// The text under the selection of the pattern view marked with this background or foreground.
QStringList markedTokens(QPlainTextEdit *view, const std::function<bool(const QTextCharFormat &)> &which) {
    QStringList out;
    for (const QTextEdit::ExtraSelection &s : view->extraSelections())
        if (which(s.format))
            out << s.cursor.selectedText();
    return out;
}

// Clicks the character at position of a plain text view, in its right half: nearer the place after it.
void clickCharacter(QPlainTextEdit *view, int position) {
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    const QRect before = view->cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QRect after = view->cursorRect(cursor);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint((before.left() + 3 * after.left()) / 4, before.center().y()));
}

// The steps of trace at which a run stops for stop, in order: what 运行 must visit.
std::vector<std::uint64_t> stopsOf(const EngineTrace &trace, const std::function<bool(std::uint64_t)> &stop) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t s = 0; s < trace.size(); ++s)
        if (stop(s))
            out.push_back(s);
    return out;
}

QString tokenText(const EngineTrace &trace, std::uint64_t step) {
    const TraceToken token = trace.token(step);
    return trace.pattern().mid(token.from, token.to - token.from);
}

} // namespace

class TestDebugger final : public QObject {
    Q_OBJECT
private slots:
    void offsetsBetweenBoxAndEngine_data();
    void offsetsBetweenBoxAndEngine();
    void opensAtTheSourceCaret();
    void stepsWithButtonsAndKeys();
    void breakpointStopsRunBothWays_data();
    void breakpointStopsRunBothWays();
    void failingAttemptSaysWhereAndWhy();
    void heatMapNamesTheHottestToken();
    void compareShowsTheRewriteOrThePreviousPattern_data();
    void compareShowsTheRewriteOrThePreviousPattern();
    void patternThatDoesNotCompileHasNothingToStep();
    void followsThePatternAndTheSourceText();
    void capStopsAndContinueRecordsOn();
    void opensFromAResultsRow();
    void opensFromATestAndTheExpressionMenu();
    void worstInputShowsTheCostNodesCount();
    void recordingStopsAtOnce_data();
    void recordingStopsAtOnce();
};

void TestDebugger::offsetsBetweenBoxAndEngine_data() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("no break") << u"abc"_s;
    QTest::newRow("crlf") << u"ab\r\ncd\r\n"_s;
    QTest::newRow("crlf at the start, two in a row") << u"\r\n\r\nx"_s;
    QTest::newRow("lone cr and lf") << u"a\rb\nc\r\nd"_s;
    QTest::newRow("cr before crlf") << u"a\r\r\nb"_s;
    QTest::newRow("surrogate pair") << u"\U0001F600\r\n\U0001F600"_s;
}

void TestDebugger::offsetsBetweenBoxAndEngine() {
    QFETCH(QString, engine);
    // What a box holds: each "\r\n" as one position.
    std::vector<qsizetype> boxOf;      // per engine offset, up to its end
    std::vector<qsizetype> engineOf;   // per box position, up to its end
    qsizetype box = 0;
    for (qsizetype i = 0; i < engine.size(); ++i) {
        const bool pair = engine[i] == u'\r' && i + 1 < engine.size() && engine[i + 1] == u'\n';
        engineOf.push_back(i);
        boxOf.push_back(box);
        if (pair) {
            boxOf.push_back(box); // between "\r" and "\n": the break's own place
            ++i;
        }
        ++box;
    }
    boxOf.push_back(box);
    engineOf.push_back(engine.size());
    const TextOffsets offsets(engine);
    for (qsizetype o = 0; o <= engine.size(); ++o)
        QCOMPARE(offsets.toBox(o), boxOf[std::size_t(o)]);
    for (qsizetype p = 0; p <= box; ++p)
        QCOMPARE(offsets.toEngine(p), engineOf[std::size_t(p)]);
    // The oracle counts as the text box does.
    QCOMPARE(box, TextStore(engine).size());
}

void TestDebugger::opensAtTheSourceCaret() {
    TestWindow t;
    // The caret on the second line's "c": the box counts the line break as one, the engine as "\r\n".
    QVERIFY(openFromButton(t, u"c"_s, u"ab\ncd"_s, 3));
    QWidget *window = debugger(t)->window();
    QVERIFY(window->isVisible());
    QCOMPARE(window->objectName(), u"调试器"_s);
    QCOMPARE(window->windowTitle(), u"调试器"_s);
    const EngineTrace &trace = *debugger(t)->trace();
    QCOMPARE(trace.subject(), u"ab\r\ncd"_s);
    QCOMPARE(trace.range().from, 4);
    QCOMPARE(trace.attemptStart(0), 4);
    // The subject view holds the source text and stands where the engine does.
    auto *view = t.find<TextEditor>(u"调试_源文本"_s);
    QVERIFY(view->isReadOnly());
    QCOMPARE(view->toPlainText(), u"ab\ncd"_s);
    QCOMPARE(view->cursorPosition(), 3);
    QVERIFY(t.find<QPlainTextEdit>(u"调试_表达式"_s)->isReadOnly());

    // A caret left at the end of the text searches the whole of it.
    window->close();
    QVERIFY(openFromButton(t, u"c"_s, u"ab\ncd"_s, 5));
    QCOMPARE(debugger(t)->trace()->range().from, 0);
}

void TestDebugger::stepsWithButtonsAndKeys() {
    TestWindow t;
    QVERIFY(openFromButton(t, u"a(b|c)d"_s, u"xacd"_s));
    const EngineTrace &trace = *debugger(t)->trace();
    QVERIFY(trace.size() > 8);
    QWidget *window = debugger(t)->window();
    auto *steps = t.find<QLabel>(u"调试_步数"_s);
    auto *slider = t.find<QSlider>(u"调试_进度"_s);
    const QString total = QLocale::c().toString(qulonglong(trace.size()));
    QVERIFY2(steps->text().startsWith(u"第 1 步 / 共 %1 步"_s.arg(total)), qPrintable(steps->text()));
    QVERIFY(steps->text().contains(traceStepKindName(trace.kind(0))));
    QCOMPARE(slider->maximum(), int(trace.size() - 1));

    // Each button's key is in its tooltip.
    const QList<std::pair<const char *, QString>> keys{{"调试_单步", u"F10"_s},         {"调试_后退", u"Shift+F10"_s},
                                                       {"调试_下一次回溯", u"F11"_s},   {"调试_下一个起点", u"Ctrl+F10"_s},
                                                       {"调试_运行", u"F5"_s},          {"调试_反向运行", u"Shift+F5"_s}};
    for (const auto &[name, key] : keys)
        QVERIFY2(t.find<QPushButton>(QString::fromUtf8(name))->toolTip().contains(key), name);

    auto *back = t.find<QPushButton>(u"调试_后退"_s);
    QVERIFY(!back->isEnabled());
    QTest::mouseClick(t.find<QPushButton>(u"调试_单步"_s), Qt::LeftButton);
    QCOMPARE(debugger(t)->step(), 1u);
    QVERIFY(steps->text().startsWith(u"第 2 步"_s));
    QCOMPARE(slider->value(), 1);
    QVERIFY(back->isEnabled());

    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F10);
    QCOMPARE(debugger(t)->step(), 2u);
    QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(debugger(t)->step(), 1u);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(debugger(t)->step(), 0u);

    // Ctrl+F10 goes to the next attempt: it starts one position on.
    QTest::keyClick(window, Qt::Key_F10, Qt::ControlModifier);
    QCOMPARE(trace.kind(debugger(t)->step()), TraceStepKind::NewStart);
    QCOMPARE(trace.attemptStart(debugger(t)->step()), 1);
    QVERIFY(steps->text().contains(u"新的起点"_s));
    // F11: the next backtrack, "b" given up for "c" in the group.
    QTest::keyClick(window, Qt::Key_F11);
    QCOMPARE(trace.kind(debugger(t)->step()), TraceStepKind::Backtrack);
    QVERIFY(steps->text().contains(u"回溯"_s));
    // F5 runs to the end without breakpoints, Shift+F5 back to the start.
    QTest::keyClick(window, Qt::Key_F5);
    QCOMPARE(debugger(t)->step(), trace.size() - 1);
    QVERIFY(!t.find<QPushButton>(u"调试_单步"_s)->isEnabled());
    QVERIFY(!t.find<QPushButton>(u"调试_运行"_s)->isEnabled());
    QTest::keyClick(window, Qt::Key_F10);
    QCOMPARE(debugger(t)->step(), trace.size() - 1);
    // At the match's end the captures table holds the group as found.
    debugger(t)->goTo(trace.nextOfKind(0, TraceStepKind::Success));
    QCOMPARE(trace.kind(debugger(t)->step()), TraceStepKind::Success);
    auto *captures = t.find<QTableWidget>(u"调试_捕获"_s);
    QCOMPARE(captures->rowCount(), 1);
    QCOMPARE(captures->item(0, 0)->text(), u"组 1"_s);
    QCOMPARE(captures->item(0, 1)->text(), u"2"_s);
    QCOMPARE(captures->item(0, 2)->text(), u"3"_s);
    QCOMPARE(captures->item(0, 3)->text(), u"c"_s);
    QTest::keyClick(window, Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(debugger(t)->step(), 0u);
    // Before the group is entered it is not set.
    QCOMPARE(captures->item(0, 3)->text(), u"(未设置)"_s);
    // The slider goes anywhere.
    slider->setValue(5);
    QCOMPARE(debugger(t)->step(), 5u);
    QVERIFY(steps->text().startsWith(u"第 6 步"_s));
}

void TestDebugger::breakpointStopsRunBothWays_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("token") << u"token"_s;
    QTest::newRow("position") << u"position"_s;
    QTest::newRow("backtrack into group") << u"group"_s;
}

void TestDebugger::breakpointStopsRunBothWays() {
    QFETCH(QString, kind);
    TestWindow t;
    // "a" is tried first and given up for "ab" at each attempt that reaches it.
    const QString pattern = u"(a|ab)c"_s;
    QVERIFY(openFromButton(t, pattern, u"xabc abc"_s));
    const EngineTrace &trace = *debugger(t)->trace();
    auto *patternView = t.find<QPlainTextEdit>(u"调试_表达式"_s);
    auto *subjectView = t.find<TextEditor>(u"调试_源文本"_s);
    std::function<bool(std::uint64_t)> stop;
    if (kind == u"token") {
        clickCharacter(patternView, 6); // the "c"
        stop = [&](std::uint64_t s) { return tokenText(trace, s) == u"c"_s; };
        // Drawn: the token has a background of its own.
        QCOMPARE(markedTokens(patternView, [](const QTextCharFormat &f) { return f.background().color() == QColor(255, 215, 215); }),
                 QStringList{u"c"_s});
    } else if (kind == u"position") {
        // The second "b", in its right half.
        const QRect before = subjectView->cursorRect(6);
        const QRect after = subjectView->cursorRect(7);
        QVERIFY(!before.isEmpty() && after.left() > before.left() + 3);
        QTest::mouseClick(subjectView->viewport(), Qt::LeftButton, {},
                          QPoint((before.left() + 3 * after.left()) / 4, before.center().y()));
        // Where the engine arrives at it.
        stop = [&](std::uint64_t s) { return trace.at(s) == 6 && (s == 0 || trace.at(s - 1) != 6); };
    } else {
        auto *groups = t.find<QComboBox>(u"调试_回溯断点"_s);
        QCOMPARE(groups->count(), 2);
        groups->setCurrentIndex(1);
        QVERIFY(groups->currentText().contains(u"(a|ab)"_s));
        stop = [&](std::uint64_t s) {
            return trace.kind(s) == TraceStepKind::Backtrack && trace.token(s).from >= 0 && trace.token(s).from < 6;
        };
    }
    const std::vector<std::uint64_t> stops = stopsOf(trace, stop);
    QVERIFY2(stops.size() >= 2, qPrintable(QString::number(stops.size())));
    auto *run = t.find<QPushButton>(u"调试_运行"_s);
    auto *runBack = t.find<QPushButton>(u"调试_反向运行"_s);
    // Forwards: every stop in turn, then the end.
    for (std::uint64_t expected : stops) {
        if (expected == 0)
            continue;
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(debugger(t)->step(), expected);
    }
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(debugger(t)->step(), trace.size() - 1);
    // Backwards: the same stops from the last, then the start.
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
        if (*it == trace.size() - 1)
            continue;
        QTest::mouseClick(runBack, Qt::LeftButton);
        QCOMPARE(debugger(t)->step(), *it);
    }
    if (stops.front() != 0) {
        QTest::mouseClick(runBack, Qt::LeftButton);
        QCOMPARE(debugger(t)->step(), 0u);
    }

    // A second click takes the breakpoint away: 运行 goes to the end.
    if (kind == u"token") {
        clickCharacter(patternView, 6);
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(debugger(t)->step(), trace.size() - 1);
    }
}

void TestDebugger::failingAttemptSaysWhereAndWhy() {
    TestWindow t;
    // The attempt from the "1" on the second line reads "12" and gives up at "y". Positions are the box's:
    // the line break before them is one character there, two in the engine's text.
    QVERIFY(openFromButton(t, u"\\d+x"_s, u"第一行\n12y"_s));
    const EngineTrace &trace = *debugger(t)->trace();
    auto *next = t.find<QPushButton>(u"调试_下一个起点"_s);
    while (trace.attemptStart(debugger(t)->step()) != 5 && next->isEnabled())
        QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(trace.attemptStart(debugger(t)->step()), 5);
    QCOMPARE(label(t, "调试_失败"), u"从第 5 个字符开始的尝试在第 7 个字符处失败：`x` 需要 'x'，实际是 'y'"_s);
    // The token it failed on is red in the pattern view.
    auto *patternView = t.find<QPlainTextEdit>(u"调试_表达式"_s);
    QCOMPARE(markedTokens(patternView, [](const QTextCharFormat &f) { return f.foreground().color() == QColor(200, 0, 0); }),
             QStringList{u"x"_s});
    // Every attempt fails here; with a match there is no failure to tell.
    t.window().patternOwner()->put(u"\\d+y"_s);
    QVERIFY(waitForTrace(t, u"\\d+y"_s));
    const EngineTrace &mended = *debugger(t)->trace();
    const std::uint64_t found = mended.nextOfKind(0, TraceStepKind::Success);
    QVERIFY(found < mended.size());
    debugger(t)->goTo(found - 1);
    QCOMPARE(label(t, "调试_失败"), QString());
}

void TestDebugger::heatMapNamesTheHottestToken() {
    TestWindow t;
    QVERIFY(openFromButton(t, u"(a+)+$"_s, u"aaaaaaaaaaaaaaaaaaaaaa!"_s));
    auto *heat = t.find<QCheckBox>(u"调试_热度"_s);
    QVERIFY(label(t, "调试_最热").isEmpty());
    QTest::mouseClick(heat, Qt::LeftButton);
    QVERIFY(heat->isChecked());
    const QString hottest = label(t, "调试_最热");
    QVERIFY2(hottest.startsWith(u"最热: a+（"_s), qPrintable(hottest));
    const EngineTrace &trace = *debugger(t)->trace();
    const TraceToken token = trace.tokens()[std::size_t(trace.hottestToken())];
    QCOMPARE(trace.pattern().mid(token.from, token.to - token.from), u"a+"_s);
    // Every token is coloured; the hottest is the reddest.
    auto *view = t.find<QPlainTextEdit>(u"调试_表达式"_s);
    QColor hottestColour;
    int coloured = 0;
    for (const QTextEdit::ExtraSelection &s : view->extraSelections()) {
        const QColor c = s.format.background().color();
        if (c.hsvHueF() < 0.2 && c.hsvSaturationF() > 0.1)
            ++coloured;
        if (s.cursor.selectedText() == u"a+"_s && !s.format.hasProperty(QTextFormat::TextUnderlineStyle))
            hottestColour = c;
    }
    QVERIFY(coloured >= int(trace.tokens().size()));
    QVERIFY(hottestColour.isValid());
    QVERIFY2(hottestColour.hsvHueF() < 0.02, qPrintable(hottestColour.name()));
    // A token's tooltip gives its steps and backtracks.
    QTextCursor onToken(view->document());
    onToken.setPosition(1);
    const QPoint at = view->cursorRect(onToken).center() + QPoint(2, 0);
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &help);
    const std::size_t index = std::size_t(trace.hottestToken());
    QCOMPARE(QToolTip::text().section(u'\n', 0, 0),
             u"a+: %1 步，%2 次回溯"_s.arg(QLocale::c().toString(qulonglong(trace.stepsPerToken()[index])),
                                       QLocale::c().toString(qulonglong(trace.backtracksPerToken()[index]))));
    QTest::mouseClick(heat, Qt::LeftButton);
    QVERIFY(label(t, "调试_最热").isEmpty());
}

void TestDebugger::compareShowsTheRewriteOrThePreviousPattern_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("otherName");
    QTest::newRow("rewrite") << QString() << u"(a+)+$"_s << u"a+$"_s << u"改写建议"_s;
    QTest::newRow("previous pattern") << u"a*b"_s << u"a*c"_s << u"a*b"_s << u"上一版"_s;
}

void TestDebugger::compareShowsTheRewriteOrThePreviousPattern() {
    QFETCH(QString, before);
    QFETCH(QString, pattern);
    QFETCH(QString, other);
    QFETCH(QString, otherName);
    TestWindow t;
    const QString subject = u"aaaaaaaaaaaa!"_s;
    if (!before.isEmpty()) {
        QVERIFY(openFromButton(t, before, subject));
        t.window().patternOwner()->put(pattern);
    } else {
        QVERIFY(openFromButton(t, pattern, subject));
    }
    QVERIFY(waitForTrace(t, pattern));
    auto *compare = t.find<QLabel>(u"调试_对比"_s);
    QTRY_VERIFY(!compare->text().contains(u"计算中"_s));
    static const QRegularExpression shape(uR"(当前 (.+)  (\d+) 步  \|  (\S+) (.+)  (\d+) 步)"_s);
    const QRegularExpressionMatch m = shape.match(compare->text());
    QVERIFY2(m.hasMatch(), qPrintable(compare->text()));
    QCOMPARE(m.captured(1), pattern);
    QCOMPARE(m.captured(3), otherName);
    QCOMPARE(m.captured(4), other);
    // Counted as the trace counts: the current pattern's figure is the trace's size; the other one's its own.
    QCOMPARE(m.captured(2).toULongLong(), debugger(t)->trace()->size());
    const PatternSnapshot otherValue = PatternValue::of(other, t.window().patternOwner()->current()->options);
    QCOMPARE(m.captured(5).toULongLong(),
             EngineTrace::countSteps(*otherValue, subject, EngineTrace::defaultCap, {}, debugger(t)->trace()->range()));
    if (otherName == u"改写建议"_s)
        QVERIFY(m.captured(5).toULongLong() < m.captured(2).toULongLong());
}

void TestDebugger::patternThatDoesNotCompileHasNothingToStep() {
    TestWindow t;
    QVERIFY(openFromButton(t, u"a(b"_s, u"ab"_s));
    auto *error = t.find<QLabel>(u"调试_错误"_s);
    QVERIFY(error->isVisible());
    const PatternError &why = debugger(t)->trace()->error();
    QVERIFY(why.isError());
    QCOMPARE(error->text(), u"正则创建失败: "_s + why.text());
    QVERIFY(error->text().contains(u"第 %1 个字符"_s.arg(why.position)));
    for (const char *name : {"调试_单步", "调试_后退", "调试_下一次回溯", "调试_下一个起点", "调试_运行", "调试_反向运行"})
        QVERIFY2(!t.find<QPushButton>(QString::fromUtf8(name))->isEnabled(), name);
    QVERIFY(!t.find<QSlider>(u"调试_进度"_s)->isEnabled());
    QCOMPARE(t.find<QTableWidget>(u"调试_捕获"_s)->rowCount(), 0);
    // Mended, it steps again.
    t.window().patternOwner()->put(u"a(b)"_s);
    QVERIFY(waitForTrace(t, u"a(b)"_s));
    QVERIFY(!error->isVisible());
    QVERIFY(t.find<QPushButton>(u"调试_单步"_s)->isEnabled());
}

void TestDebugger::followsThePatternAndTheSourceText() {
    TestWindow t;
    QVERIFY(openFromButton(t, u"a+b+"_s, u"aabbb"_s));
    debugger(t)->goTo(3);
    // Another pattern: recorded again, the user kept at the same step.
    t.window().patternOwner()->put(u"b+"_s);
    QVERIFY(waitForTrace(t, u"b+"_s));
    QVERIFY(debugger(t)->trace()->size() > 3);
    QCOMPARE(debugger(t)->step(), 3u);
    QVERIFY(label(t, "调试_步数").startsWith(u"第 4 步"_s));
    // Other options record again too; a step past the new end becomes the last one.
    debugger(t)->goTo(1000);
    const std::uint64_t before = debugger(t)->trace()->size();
    QCOMPARE(debugger(t)->step(), before - 1);
    t.window().patternOwner()->put(u"b"_s, RegexOptions{true, true, false, false});
    QVERIFY(waitForTrace(t, u"b"_s));
    QVERIFY(!debugger(t)->trace()->options().global);
    QVERIFY(debugger(t)->trace()->size() < before);
    QCOMPARE(debugger(t)->step(), debugger(t)->trace()->size() - 1);
    // An edit of the source text is recorded after a pause.
    t.window().ui().sourceText->setPlainText(u"xxb\nyb"_s);
    QTRY_COMPARE(debugger(t)->trace() ? debugger(t)->trace()->subject() : QString(), u"xxb\r\nyb"_s);
    QCOMPARE(t.find<TextEditor>(u"调试_源文本"_s)->toPlainText(), u"xxb\nyb"_s);
}

void TestDebugger::capStopsAndContinueRecordsOn() {
    TestWindow t;
    QVERIFY(openFromButton(t, u"(a+)+$"_s, u"aaaaaaaaaaaaaaaa!"_s));
    QVERIFY(!debugger(t)->trace()->truncated());
    QVERIFY(!t.find<QPushButton>(u"调试_继续"_s)->isVisible());
    auto *cap = t.find<QSpinBox>(u"调试_步数上限"_s);
    QCOMPARE(std::uint64_t(cap->value()), EngineTrace::defaultCap);
    // Opened again with a small cap.
    cap->setValue(1000);
    QTest::mouseClick(t.find<QPushButton>(u"按钮_调试"_s), Qt::LeftButton);
    QTRY_VERIFY(debugger(t)->trace() && debugger(t)->trace()->truncated() && !debugger(t)->runState().isRunning());
    QCOMPARE(debugger(t)->trace()->size(), 1000u);
    QVERIFY(t.find<QLabel>(u"调试_已到上限"_s)->isVisible());
    QVERIFY(label(t, "调试_已到上限").startsWith(u"已到步数上限"_s));
    auto *more = t.find<QPushButton>(u"调试_继续"_s);
    QVERIFY(more->isVisible());
    debugger(t)->goTo(700);
    QTest::mouseClick(more, Qt::LeftButton);
    QTRY_VERIFY(debugger(t)->trace()->size() == 2000u && !debugger(t)->runState().isRunning());
    QCOMPARE(debugger(t)->step(), 700u);
}

void TestDebugger::opensFromAResultsRow() {
    TestWindow t;
    t.setInputs(u"\\d+"_s, u"a1 22\n333"_s);
    QVERIFY(t.clickAndWait(u"按钮_匹配"_s, u"匹配"_s));
    ResultsView *results = t.window().ui().resultsList;
    QCOMPARE(results->model()->rowCount(), 3);
    const QModelIndex third = results->model()->index(2, 0);
    results->setCurrentIndex(third);
    QAction *action = t.action(u"匹配结果右键菜单"_s, u"调试此匹配"_s);
    QVERIFY(action);
    action->trigger();
    QVERIFY(waitForTrace(t, u"\\d+"_s));
    const EngineTrace &trace = *debugger(t)->trace();
    // The one attempt that found the row: from the match's start, and nowhere else.
    QCOMPARE(trace.subject(), u"a1 22\r\n333"_s);
    QCOMPARE(trace.range().from, 7);
    QCOMPARE(trace.range().startLimit, 7);
    QVERIFY(trace.range().single);
    QCOMPARE(trace.kind(0), TraceStepKind::NewStart);
    QCOMPARE(trace.at(0), 7);
    QCOMPARE(trace.nextOfKind(0, TraceStepKind::NewStart), trace.size());
    QCOMPARE(trace.kind(trace.size() - 1), TraceStepKind::Success);
    QCOMPARE(trace.at(trace.size() - 1), 10);
    QCOMPARE(t.find<TextEditor>(u"调试_源文本"_s)->toPlainText(), u"a1 22\n333"_s);
    // An edit of the source text does not move a match found in the text as it was.
    t.window().ui().sourceText->setPlainText(u"changed"_s);
    QTest::qWait(500);
    t.settle();
    QCOMPARE(debugger(t)->trace()->subject(), u"a1 22\r\n333"_s);
}

void TestDebugger::opensFromATestAndTheExpressionMenu() {
    TestWindow t;
    t.setInputs(u"\\d"_s, u"source"_s);
    TestedPattern tests;
    tests.pattern = u"\\d"_s;
    PatternTest first;
    first.sample = u"x1\ny"_s;
    tests.tests.append(first);
    t.window().testsController()->setEntry(tests);
    QTreeView *table = t.window().ui().testsTable;
    QCOMPARE(table->model()->rowCount(), 1);
    table->setCurrentIndex(table->model()->index(0, 0));
    QAction *action = t.action(u"测试右键菜单"_s, u"调试此用例"_s);
    QVERIFY(action);
    action->trigger();
    QVERIFY(waitForTrace(t, u"\\d"_s));
    // The sample as the tests hand it to the engine.
    QCOMPARE(debugger(t)->trace()->subject(), u"x1\r\ny"_s);
    debugger(t)->window()->close();
    // Closed, it keeps no trace.
    QVERIFY(!debugger(t)->trace());

    // The expression box's menu opens it over the source text.
    QPlainTextEdit *box = t.window().ui().expression;
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(box, &request);
    QMenu *menu = t.window().findChild<QMenu *>(u"表达式右键菜单"_s);
    if (!menu)
        menu = box->findChild<QMenu *>(u"表达式右键菜单"_s);
    QVERIFY(menu);
    QAction *debug = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == u"调试"_s)
            debug = a;
    QVERIFY(debug);
    debug->trigger();
    menu->close();
    QVERIFY(debugger(t)->window()->isVisible());
    QTRY_VERIFY(debugger(t)->trace() && debugger(t)->trace()->subject() == u"source"_s &&
                !debugger(t)->runState().isRunning());
}

void TestDebugger::worstInputShowsTheCostNodesCount() {
    TestWindow t;
    t.window().ui().sourceText->setPlainText(QString());
    t.window().ui().expression->setPlainText(u"(a+)+$"_s);
    auto *tree = t.find<QTreeView>(u"树_表达式解释"_s);
    QTRY_COMPARE(tree->model()->index(0, 0).data().toString(), u"回溯复杂度: 指数级"_s);
    const QModelIndex node = tree->model()->index(0, 0);
    QString counted;
    QTRY_VERIFY(([&] {
        for (int r = 0; r < tree->model()->rowCount(node); ++r) {
            const QString text = tree->model()->index(r, 0, node).data().toString();
            if (text.startsWith(u"引擎步数: n = "_s))
                counted = text;
        }
        return !counted.isEmpty();
    })());
    // The last size the node counted, and its figure.
    static const QRegularExpression last(uR"(n = (\d+): (\d+)$)"_s);
    const QRegularExpressionMatch m = last.match(counted);
    QVERIFY2(m.hasMatch(), qPrintable(counted));
    QAction *debug = nullptr;
    for (QAction *a : t.window().costController()->menu()->actions())
        if (a->text() == u"用最坏输入调试"_s)
            debug = a;
    QVERIFY(debug && debug->isEnabled());
    debug->trigger();
    QVERIFY(waitForTrace(t, u"(a+)+$"_s));
    const EngineTrace &trace = *debugger(t)->trace();
    QCOMPARE(trace.subject(), t.window().costController()->cost().witness(m.captured(1).toInt()));
    QCOMPARE(trace.size(), m.captured(2).toULongLong());
}

void TestDebugger::recordingStopsAtOnce_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("window closed") << u"close"_s;
    QTest::newRow("pattern changed") << u"pattern"_s;
    QTest::newRow("options changed") << u"options"_s;
    QTest::newRow("source text changed") << u"source"_s;
    QTest::newRow("program ends") << u"exit"_s;
}

void TestDebugger::recordingStopsAtOnce() {
    QFETCH(QString, what);
    TestWindow t;
    t.window().ui().expression->setPlainText(u"(a+)+$"_s);
    t.window().ui().sourceText->setPlainText(QString(30, u'a') + u'!');
    // With the largest cap, a 30-unit worst input of (a+)+ would record for minutes.
    QTest::mouseClick(t.find<QPushButton>(u"按钮_调试"_s), Qt::LeftButton);
    t.find<QSpinBox>(u"调试_步数上限"_s)->setValue(int(EngineTrace::largestCap));
    QTest::mouseClick(t.find<QPushButton>(u"按钮_调试"_s), Qt::LeftButton);
    QTRY_VERIFY(debugger(t)->runState().isRunning() && t.pool.activeCount() > 0);
    QTRY_VERIFY(label(t, "调试_步数").contains(u"已 "_s));
    if (what == u"close") {
        debugger(t)->window()->close();
        QVERIFY(!debugger(t)->runState().isRunning());
    } else if (what == u"pattern") {
        t.window().ui().expression->setPlainText(u"a"_s);
        // Stopped at the change, before the pause is over.
        QVERIFY(!debugger(t)->runState().isRunning());
    } else if (what == u"options") {
        QTest::mouseClick(t.window().ui().checkGlobal, Qt::LeftButton);
        QVERIFY(!debugger(t)->runState().isRunning());
    } else if (what == u"source") {
        t.window().ui().sourceText->setPlainText(u"aaa!"_s);
        QVERIFY(!debugger(t)->runState().isRunning());
    } else {
        t.destroyWindow();
    }
    // What follows a change is recorded anew: short for another pattern or text; as long as before for other
    // options, so that recording is stopped by closing the window.
    if (what == u"pattern")
        QVERIFY(waitForTrace(t, u"a"_s));
    if (what == u"source")
        QTRY_VERIFY(debugger(t)->trace() && debugger(t)->trace()->subject() == u"aaa!"_s);
    if (what == u"options") {
        QTRY_VERIFY(debugger(t)->runState().isRunning());
        debugger(t)->window()->close();
    }
    // The abandoned worker sees it at its next look, a few ten thousand steps on.
    QTRY_COMPARE_WITH_TIMEOUT(t.pool.activeCount(), 0, 5000);
}

QTEST_MAIN(TestDebugger)
#include "tst_debugger.moc"
