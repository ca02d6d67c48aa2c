/*
 * Drives the regex debugger window. It builds the view on first use, records an EngineTrace of the
 * current pattern over a subject on a background worker, and lets the user walk that trace by
 * single steps, by step kind, by slider, or to the next breakpoint. A recording starts from the
 * source box (after a pause following edits), from a given text, or from one match. Each recording
 * begins a RunState run, and a result is applied only if m_runs.finish accepts that run. Once a
 * trace is in, showStep repaints the subject marks, pattern highlights and capture table for
 * m_step, and compare starts a StepComparison against the previously debugged pattern.
 */
#include "DebuggerController.h"

#include "DebuggerText.h"
#include "DebuggerView.h"
#include "StepComparison.h"
#include "SubjectMarks.h"
#include "core/regex/RunStatusText.h"
#include "core/tasks/TaskPool.h"
#include "core/text/LineBreaks.h"
#include "core/textbox/TextStore.h"
#include "live/SourcePositions.h"
#include "pattern/PatternOwner.h"
#include "textbox/BoxText.h"
#include "textbox/TextEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

namespace rw {

using debugger::number;
using debugger::shown;

namespace {
// An edit of the source text is followed after this pause, so that typing does not record at each key.
constexpr int kSourcePauseMillis = 300;
// Interval at which the step count of a recording still in progress is shown.
constexpr int kProgressMillis = 100;

// Mark colours: the span the attempt has covered, the engine's current place, the attempt's start,
// the failing character, and breakpoints.
const QColor kAttempt(225, 240, 255);
const QColor kHere(40, 110, 230);
const QColor kStart(30, 150, 60);
const QColor kFailed(255, 170, 170);
const QColor kBreakpoint(220, 0, 0);

// Words for a match status, used in the warning shown when the trace disagrees with the real
// match; an unlisted value gives an empty string.
QString statusName(MatchStatus status) {
    switch (status) {
    case MatchStatus::Ok:
        return QStringLiteral("正常结束");
    case MatchStatus::Rejected:
        return QStringLiteral("表达式被拒绝");
    case MatchStatus::LimitExceeded:
        return QStringLiteral("因回溯上限停止");
    case MatchStatus::Canceled:
        return QStringLiteral("被中止");
    }
    return {};
}

// The heat of a token as a background: from white through yellow to red.
QColor heatColour(double share) {
    // Hue goes from 0.16 down to 0 and saturation from 0.15 up to 0.85, so share 0 is near white
    // and share 1 is a strong red. Share 0.5 gives hue 0.08 and saturation 0.5.
    share = std::clamp(share, 0.0, 1.0);
    return QColor::fromHsvF(float(0.16 * (1.0 - share)), float(0.15 + 0.7 * share), 1.0f);
}

QTextEdit::ExtraSelection selection(QPlainTextEdit *box, qsizetype begin, qsizetype end) {
    QTextEdit::ExtraSelection s;
    // characterCount includes the final paragraph separator, so last is the highest valid cursor
    // position; both ends are clamped into [0, last].
    const qsizetype last = box->document()->characterCount() - 1;
    s.cursor = QTextCursor(box->document());
    s.cursor.setPosition(int(std::clamp<qsizetype>(begin, 0, last)));
    // At least one character is selected, even for an empty range: begin 4 and end 4 select 4 to
    // 5, so a zero-width token still shows.
    s.cursor.setPosition(int(std::clamp<qsizetype>(std::max(begin + 1, end), 0, last)),
                         QTextCursor::KeepAnchor);
    return s;
}
} // namespace

DebuggerController::DebuggerController(const DebuggerWidgets &widgets, QObject *parent)
    : QObject(parent), m_w(widgets) {
    // The open button is optional; without it, the window opens only through open, openMatch or
    // openText.
    if (m_w.button)
        connect(m_w.button, &QPushButton::clicked, this, &DebuggerController::open);
    // Single shot, restarted by each edit, so a burst of typing leads to one recording, 300 ms
    // after the last key.
    m_sourcePause.setSingleShot(true);
    m_sourcePause.setInterval(kSourcePauseMillis);
    connect(&m_sourcePause, &QTimer::timeout, this, [this] { recordFromSource(true); });
    m_progressTick.setInterval(kProgressMillis);
    connect(&m_progressTick, &QTimer::timeout, this, [this] {
        // Shown only while a run is going and a progress counter exists; the count is read from
        // the shared counter the worker advances.
        if (m_progress && m_runs.isRunning())
            m_view->steps->setText(
                QStringLiteral("正在记录… 已 %1 步").arg(number(m_progress->steps.load())));
    });
    connect(&m_runs, &RunState::runningChanged, this, [this](bool running) {
        // The tick exists only to show recording progress, so it stops as soon as the run ends.
        if (!running)
            m_progressTick.stop();
    });

    // What is recorded for a pattern the user has already changed is worth nothing: stopped at once, and
    // recorded again for the value that follows the pause.
    connect(m_w.pattern, &PatternOwner::changed, this, [this] {
        // Changes made while the window is hidden are ignored; takePattern reads the current value
        // at the next opening.
        if (!window() || !window()->isVisible())
            return;
        m_runs.stop();
        m_comparison->stop();
    });
    // A settled pattern is recorded again, or left alone when it equals the one already recorded.
    connect(m_w.pattern, &PatternOwner::settled, this, &DebuggerController::patternSettled);
    connect(m_w.source, &TextEditor::textChanged, this, [this] {
        // A subject given by openMatch or openText does not follow edits of the source box.
        if (m_subjectKind != Subject::SourceBox || !window() || !window()->isVisible())
            return;
        m_runs.stop();
        m_comparison->stop();
        m_sourcePause.start();
    });
}

DebuggerController::~DebuggerController() {
    // Stops the run, the comparison and both timers, so nothing started here keeps firing into
    // this object.
    stopAll();
}

QWidget *DebuggerController::window() const {
    return m_view ? m_view->window : nullptr;
}

void DebuggerController::build() {
    // Called only from takePattern, when no view exists yet, so the window and its connections are
    // made once.
    m_view = std::make_unique<DebuggerView>(DebuggerView::build(m_w.window));
    DebuggerView &v = *m_view;
    m_marks = std::make_unique<SubjectMarks>(v.subject);
    m_comparison = std::make_unique<StepComparison>(v.compare);
    // The window is filtered for its close event, and the two viewports for clicks and tooltips.
    v.window->installEventFilter(this);
    v.pattern->viewport()->installEventFilter(this);
    v.subject->viewport()->installEventFilter(this);

    connect(v.back, &QPushButton::clicked, this, [this] { stepBy(-1); });
    connect(v.step, &QPushButton::clicked, this, [this] { stepBy(1); });
    connect(v.nextBacktrack, &QPushButton::clicked, this, [this] { nextOfKind(TraceStepKind::Backtrack); });
    connect(v.nextStart, &QPushButton::clicked, this, [this] { nextOfKind(TraceStepKind::NewStart); });
    connect(v.run, &QPushButton::clicked, this, [this] { runTo(false); });
    connect(v.runBack, &QPushButton::clicked, this, [this] { runTo(true); });
    // Slider moves jump to that step; showStep blocks the slider's signals when it sets the value,
    // so the two do not call each other.
    connect(v.progress, &QSlider::valueChanged, this, [this](int value) { goTo(std::uint64_t(value)); });
    connect(v.heat, &QCheckBox::toggled, this, &DebuggerController::showPattern);
    connect(v.backtrackGroup, &QComboBox::currentIndexChanged, this,
            &DebuggerController::backtrackGroupChosen);
    connect(v.more, &QPushButton::clicked, this, &DebuggerController::continueRecording);
    // Every stepping control starts disabled until a trace is recorded.
    setStepping(false);
}

bool DebuggerController::eventFilter(QObject *watched, QEvent *event) {
    if (!m_view)
        return QObject::eventFilter(watched, event);
    // Closing stops all work and gives the trace back; returning false lets the window close as
    // usual.
    if (watched == m_view->window && event->type() == QEvent::Close) {
        stopAll();
        releaseTrace();
        return false;
    }
    // A click (press and release at one place; a drag selects) toggles a breakpoint.
    const bool onPattern = watched == m_view->pattern->viewport();
    const bool onSubject = watched == m_view->subject->viewport();
    if (!onPattern && !onSubject)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        // Only a left click counts, with press and release at most 3 pixels apart in Manhattan
        // distance; a longer drag is left to selection.
        if (mouse->button() == Qt::LeftButton && (at - m_pressedAt).manhattanLength() <= 3) {
            if (onPattern)
                toggleTokenAt(patternCharacterAt(at));
            else
                togglePositionAt(subjectCharacterAt(at));
        }
    } else if (event->type() == QEvent::ToolTip && onPattern) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = tokenTip(patternCharacterAt(help->pos()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, m_view->pattern->viewport());
        // The tooltip event is consumed here, so the viewport's own tooltip handling does not run.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Opening the window again records anew: until then, the trace and the buffers kept for the next one
// (hundreds of megabytes after a long trace) go back to the system.
void DebuggerController::releaseTrace() {
    m_traceComplete = false;
    // The member is cleared first, so nothing in the controller reaches the trace once its release
    // is handed off.
    std::shared_ptr<const EngineTrace> trace = std::exchange(m_trace, nullptr);
    // Where no worker takes it, the trace is let go here, with the work.
    if (!runInBackground([trace = std::move(trace)]() mutable {
            trace.reset();
            ChunkPool::releaseKept();
        }))
        ChunkPool::releaseKept();
}

void DebuggerController::show() {
    m_view->window->show();
    m_view->window->raise();
    m_view->window->activateWindow();
}

void DebuggerController::takePattern() {
    if (!m_view)
        build();
    // One snapshot is taken here, so the pattern cannot change under this opening.
    const PatternSnapshot value = m_w.pattern->current();
    // The pattern debugged before is the one to compare with, when there is no rewrite.
    if (m_value && !m_value->sameAs(*value))
        m_previous = m_value;
    // The old value was moved to m_previous above only when it differs, so reopening with the same
    // pattern keeps the older comparison base.
    m_value = value;
    // The step cap is read from its spin box at each opening; continueRecording raises it later.
    m_cap = std::uint64_t(m_view->cap->value());
    // What was shown was for another subject or pattern: nothing stands until the new trace is in.
    if (m_trace)
        freeInBackground(std::exchange(m_trace, nullptr));
    m_traceComplete = false;
    // Marks, highlights, captures, failure text, comparison and the hottest label all belong to
    // the old trace, so each is cleared.
    m_marks->set({});
    m_view->pattern->setExtraSelections({});
    m_view->captures->setRowCount(0);
    m_view->failure->clear();
    m_comparison->clear();
    m_view->hottest->clear();
    setStepping(false);
}

void DebuggerController::open() {
    takePattern();
    m_subjectKind = Subject::SourceBox;
    // Until the box's text is in, a pattern change waits for it rather than records an earlier subject.
    m_subject = QString();
    // The search starts where the caret stands; a caret left at the end of the text (after typing or a
    // paste) says nothing of where to look, so the whole text is searched then.
    const qsizetype caret = m_w.source->cursorPosition();
    // A caret at or past the end searches from 0. Otherwise the box position is converted to an
    // engine offset, since boxes and the engine count the text differently.
    const qsizetype from =
        caret >= m_w.source->size() ? 0 : SourcePositions(m_w.source->store()).toEngine(caret);
    m_range = TraceRange{from, -1, false};
    // A fresh opening shows from the first step; record(false) resets it again when the trace
    // arrives.
    m_step = 0;
    show();
    recordFromSource(false);
}

void DebuggerController::openMatch(const QString &subject, qsizetype start) {
    takePattern();
    // A given subject ends any pending source-box recording.
    m_sourcePause.stop();
    m_subjectKind = Subject::Given;
    m_subject = subject;
    // Both bounds are the match's start, so the trace covers the search from that one start
    // position.
    m_range = TraceRange{start, start, true};
    // No box holds this text, so record builds a TextStore for the subject view.
    m_subjectStore = true;
    show();
    record(false);
}

void DebuggerController::openText(const QString &subject) {
    takePattern();
    m_sourcePause.stop();
    m_subjectKind = Subject::Given;
    m_subject = subject;
    // A default TraceRange: the whole text is searched.
    m_range = TraceRange{};
    m_subjectStore = true;
    show();
    record(false);
}

void DebuggerController::recordFromSource(bool keepStep) {
    // The view shares the box's chunks (no copy of the text) as they are now, the moment the text is taken.
    m_view->subject->setStore(m_w.source->store());
    // The view now shows the box's own store, so record must not build another.
    m_subjectStore = false;
    // Only the newest request records. An older callback arriving late returns, as does one
    // arriving after a switch to a given subject or after the window is hidden.
    const quint64 request = ++m_sourceRequest;
    BoxText::of(m_w.source)->take(this, [this, keepStep, request](const QString &text) {
        if (request != m_sourceRequest || m_subjectKind != Subject::SourceBox || !window()->isVisible())
            return;
        m_subject = text;
        record(keepStep);
    });
}

void DebuggerController::patternSettled(const PatternSnapshot &value) {
    if (!window() || !window()->isVisible())
        return;
    // The same pattern, already recording or fully recorded, needs no new recording.
    const bool same = m_value && m_value->sameAs(*value);
    if (same && (m_runs.isRunning() || (m_trace && m_traceComplete))) {
        // A change undone within the pause stopped the comparison, and nothing else would start it again.
        if (m_trace && m_traceComplete && !m_comparison->isDone() && !m_comparison->isRunning())
            compare();
        return;
    }
    // The pattern shown until now becomes the comparison base for the new one.
    if (!same) {
        m_previous = m_value;
        m_value = value;
    }
    // A null subject means the box's text has not arrived since opening, so the text is fetched
    // rather than an empty subject recorded.
    if (m_subjectKind == Subject::SourceBox && m_subject.isNull())
        recordFromSource(true);
    else
        record(true);
}

void DebuggerController::record(bool keepStep) {
    m_comparison->stop();
    // The recording is abandoned once run.isCurrent() turns false, and its result is applied only
    // if m_runs.finish(run) accepts it.
    const RunState::Run run = m_runs.begin();
    auto progress = std::make_shared<EngineTrace::Progress>();
    m_progress = progress;
    m_traceComplete = false;
    m_view->steps->setText(QStringLiteral("正在记录…"));
    m_progressTick.start();
    // The worker gets copies of the inputs, so later UI changes to the members do not reach a
    // recording in progress.
    const PatternSnapshot value = m_value;
    const QString subject = m_subject; // shared, not copied
    const TraceRange range = m_range;
    const std::uint64_t cap = m_cap;
    const bool makeStore = m_subjectStore;
    const bool started =
        runInBackground([this, run, value, subject, range, cap, progress, makeStore, keepStep] {
            std::shared_ptr<const EngineTrace> trace = EngineTrace::record(
                *value, subject, range, cap, [&run] { return run.isCurrent(); }, progress.get());
            // A run overtaken while recording builds no offsets or store and delivers nothing.
            if (!run.isCurrent())
                return;
            // The offset map is built on the worker as well, so the UI thread only moves finished
            // objects into place.
            auto offsets = std::make_shared<TextOffsets>(subject);
            // A text no box holds is shown from a store made here: a big one is copied once, never per step.
            std::shared_ptr<TextStore> store = makeStore ? std::make_shared<TextStore>(subject) : nullptr;
            run.deliver([this, run, trace, offsets, store, keepStep] {
                if (!m_runs.finish(run))
                    return;
                if (store) {
                    m_view->subject->setStore(std::move(*store));
                    m_subjectStore = false;
                }
                recorded(trace, *offsets, keepStep);
            });
        });
    // When no worker takes the job, the run is stopped, so it does not stay marked as running.
    if (!started)
        m_runs.stop();
}

void DebuggerController::recorded(std::shared_ptr<const EngineTrace> trace, TextOffsets offsets,
                                  bool keepStep) {
    // The old trace is freed off the UI thread, since a long trace can take a while to release.
    if (m_trace)
        freeInBackground(std::exchange(m_trace, nullptr));
    m_trace = std::move(trace);
    m_traceComplete = true;
    m_subjectOffsets = std::move(offsets);
    m_patternOffsets = TextOffsets(m_trace->pattern());
    {
        const QSignalBlocker block(m_view->pattern);
        // The signal blocker keeps filling the pattern view from raising its change signals.
        m_view->pattern->setPlainText(fromCrLf(m_trace->pattern()));
    }
    fillGroups();
    const std::uint64_t size = m_trace->size();
    // keepStep keeps the user's place, clamped to the new length: step 900 in a 500-step trace
    // becomes 499. Without it, or with no steps, the view starts at 0.
    if (!keepStep || size == 0)
        m_step = 0;
    else if (m_step >= size)
        m_step = size - 1;
    {
        const QSignalBlocker block(m_view->progress);
        // The slider counts steps from 0 to size - 1; it is blocked so setting the range does not
        // move m_step.
        m_view->progress->setRange(0, size > 0 ? int(size - 1) : 0);
    }
    m_view->capReached->setVisible(m_trace->truncated());
    // More steps can be asked for only when the trace was cut off below largestCap.
    m_view->more->setVisible(m_trace->truncated() && m_trace->cap() < EngineTrace::largestCap);
    if (m_trace->truncated())
        m_view->capReached->setText(QStringLiteral("已到步数上限（%1 步）").arg(number(m_trace->cap())));
    showVerdict();
    showStep();
    compare();
}

void DebuggerController::stopAll() {
    m_runs.stop();
    if (m_comparison)
        m_comparison->stop();
    m_sourcePause.stop();
    m_progressTick.stop();
}

void DebuggerController::setStepping(bool enabled) {
    DebuggerView &v = *m_view;
    // When stepping is disabled or there is no trace, size is 0 and every control below turns off.
    const std::uint64_t size = enabled && m_trace ? m_trace->size() : 0;
    const bool canBack = size > 0 && m_step > 0;
    // At the last step, every forward control is disabled; at step 0, both backward ones are.
    const bool canOn = size > 0 && m_step + 1 < size;
    v.back->setEnabled(canBack);
    v.runBack->setEnabled(canBack);
    v.step->setEnabled(canOn);
    v.nextBacktrack->setEnabled(canOn);
    v.nextStart->setEnabled(canOn);
    v.run->setEnabled(canOn);
    v.progress->setEnabled(size > 0);
}

void DebuggerController::goTo(std::uint64_t step) {
    if (!m_trace || m_trace->size() == 0)
        return;
    // Any target beyond the trace goes to its last step.
    m_step = std::min(step, m_trace->size() - 1);
    showStep();
}

void DebuggerController::stepBy(int delta) {
    if (!m_trace || m_trace->size() == 0)
        return;
    // Going back from step 0 would wrap the unsigned step count, so it is refused.
    if (delta < 0 && m_step == 0)
        return;
    goTo(delta < 0 ? m_step - 1 : m_step + 1);
}

void DebuggerController::nextOfKind(TraceStepKind kind) {
    if (!m_trace || m_trace->size() == 0)
        return;
    const std::uint64_t next = m_trace->nextOfKind(m_step, kind);
    // When no later step of that kind exists, the view goes to the last step.
    goTo(next < m_trace->size() ? next : m_trace->size() - 1);
}

void DebuggerController::runTo(bool backwards) {
    if (!m_trace || m_trace->size() == 0)
        return;
    const std::uint64_t end = backwards ? 0 : m_trace->size() - 1;
    // With no breakpoints, running simply goes to the first or last step.
    if (m_breakpoints.isEmpty()) {
        goTo(end);
        return;
    }
    // The stopper is built for this trace at each run; a search that finds no stop goes to the end
    // in the run's direction.
    const std::uint64_t hit = m_trace->nextWhere(m_step, backwards, m_breakpoints.stopper(*m_trace));
    goTo(hit < m_trace->size() ? hit : end);
}

void DebuggerController::continueRecording() {
    if (!m_trace)
        return;
    // The new cap is the old one plus the spin box's value, held at largestCap: 1,000,000 plus
    // 1,000,000 gives 2,000,000.
    m_cap = std::min<std::uint64_t>(m_trace->cap() + std::uint64_t(m_view->cap->value()),
                                    EngineTrace::largestCap);
    // Records again from the start with the larger cap, keeping the user's place.
    record(true);
}

void DebuggerController::showStep() {
    DebuggerView &v = *m_view;
    if (!m_trace)
        return;
    // A pattern in error, or a trace without steps: nothing to step through.
    const auto nothingToStep = [&](const QString &why) {
        v.steps->setText(why);
        v.failure->clear();
        v.captures->setRowCount(0);
        m_marks->set({});
        setStepping(false);
        showPattern();
    };
    if (!m_trace->isValid()) {
        // The words of 匹配's status line.
        v.error->setText(runStatusText(RunCommand::Match, {MatchStatus::Rejected, m_trace->error()}));
        v.error->show();
        nothingToStep(QStringLiteral("没有可以单步的步骤"));
        return;
    }
    v.error->hide();
    const std::uint64_t size = m_trace->size();
    if (size == 0) {
        nothingToStep(QStringLiteral("没有步骤"));
        return;
    }
    v.steps->setText(QStringLiteral("第 %1 步 / 共 %2 步  %3")
                         .arg(number(m_step + 1), number(size), traceStepKindName(m_trace->kind(m_step))));
    {
        const QSignalBlocker block(v.progress);
        v.progress->setValue(int(m_step));
    }
    setStepping(true);
    // attemptLastStep gives the final step of the attempt that holds m_step, so an attempt's
    // failure is explained before the user reaches it.
    const std::uint64_t last = m_trace->attemptLastStep(m_step);
    const bool fails = last < size && m_trace->kind(last) == TraceStepKind::Failure;
    v.failure->setText(fails ? m_trace->failureText(
                                   last, [this](qsizetype offset) { return m_subjectOffsets.toBox(offset); })
                             : QString());
    showSubject();
    showPattern();
    showCaptures();
}

void DebuggerController::showSubject() {
    std::vector<MarkSource::Mark> marks;
    // Trace positions are engine offsets, converted here to box positions for marking and placing
    // the caret.
    const qsizetype here = m_subjectOffsets.toBox(m_trace->at(m_step));
    const qsizetype start = m_subjectOffsets.toBox(m_trace->attemptStart(m_step));
    using Shape = MarkSource::Mark::Shape;
    // The attempt's covered span is filled only once the engine has moved past its start.
    if (here > start)
        marks.push_back({start, here, kAttempt, Shape::Fill, 0});
    const std::uint64_t last = m_trace->attemptLastStep(m_step);
    // A failing attempt marks the failing character and puts a bar before it.
    if (last < m_trace->size() && m_trace->kind(last) == TraceStepKind::Failure) {
        const qsizetype failed = m_subjectOffsets.toBox(m_trace->at(last));
        marks.push_back({failed, failed + 1, kFailed, Shape::Fill, 0});
        marks.push_back({failed, failed, kBreakpoint.darker(120), Shape::Bar, 0});
    }
    // Each position breakpoint gets an underline and a bar, mapped into the box.
    for (qsizetype offset : m_breakpoints.positions()) {
        const qsizetype at = m_subjectOffsets.toBox(offset);
        marks.push_back({at, at + 1, kBreakpoint, Shape::Underline, 1});
        marks.push_back({at, at, kBreakpoint, Shape::Bar, 0});
    }
    // The start and current-place marks are added last.
    marks.push_back({start, start, kStart, Shape::Bar, 0});
    marks.push_back({here, here, kHere, Shape::Bar, 0});
    marks.push_back({here, here + 1, kHere, Shape::Underline, 2});
    m_marks->set(std::move(marks));
    // The view follows the engine, unless the user has a selection there.
    TextEditor *view = m_view->subject;
    // The caret follows the engine unless the user has a selection in the subject view.
    if (!view->hasSelection())
        view->setCursorPosition(here);
}

void DebuggerController::showPattern() {
    if (!m_view || !m_trace)
        return;
    QPlainTextEdit *box = m_view->pattern;
    QList<QTextEdit::ExtraSelection> marks;
    const auto range = [&](const TraceToken &token) {
        return selection(box, m_patternOffsets.toBox(token.from), m_patternOffsets.toBox(token.to));
    };
    if (!m_trace->isValid()) {
        // An invalid pattern gets only a wavy underline at the error offset, one character wide,
        // and no heat.
        QTextEdit::ExtraSelection s = range({m_trace->error().offset, m_trace->error().offset + 1});
        s.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        s.format.setUnderlineColor(kBreakpoint);
        marks.append(s);
        box->setExtraSelections(marks);
        m_view->hottest->clear();
        return;
    }
    const std::vector<TraceToken> &tokens = m_trace->tokens();
    if (m_view->heat->isChecked() && !tokens.empty()) {
        const std::vector<std::uint64_t> &steps = m_trace->stepsPerToken();
        // The largest per-token count scales the heat; when it is 0, each token gets share 0.
        const std::uint64_t most = *std::max_element(steps.begin(), steps.end());
        // The widest first, so that a token inside another shows over it.
        std::vector<std::size_t> order(tokens.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Wider tokens are drawn first, and equal widths keep token order, so in "(ab)+" the inner
        // "a" is painted over the group.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return tokens[a].to - tokens[a].from > tokens[b].to - tokens[b].from;
        });
        for (std::size_t i : order) {
            QTextEdit::ExtraSelection s = range(tokens[i]);
            s.format.setBackground(heatColour(most ? double(steps[i]) / double(most) : 0.0));
            marks.append(s);
        }
        // A negative index means no hottest token, and the label keeps its old text.
        const int hottest = m_trace->hottestToken();
        if (hottest >= 0) {
            const TraceToken &t = tokens[std::size_t(hottest)];
            m_view->hottest->setText(
                QStringLiteral("最热: %1（%2 步）")
                    .arg(m_trace->pattern().mid(t.from, t.to - t.from), number(steps[std::size_t(hottest)])));
        }
    } else {
        m_view->hottest->clear();
    }
    // Breakpoint tokens are drawn after the heat, so they stay visible over it.
    for (const TraceToken &token : m_breakpoints.tokens()) {
        QTextEdit::ExtraSelection s = range(token);
        s.format.setBackground(QColor(255, 215, 215));
        s.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        s.format.setUnderlineColor(kBreakpoint);
        marks.append(s);
    }
    // The failing token is drawn in bold red, then the current token last, so the current token
    // lies on top.
    if (m_trace->size() > 0) {
        const std::uint64_t last = m_trace->attemptLastStep(m_step);
        if (last < m_trace->size() && m_trace->kind(last) == TraceStepKind::Failure) {
            QTextEdit::ExtraSelection s = range(m_trace->token(last));
            s.format.setForeground(QColor(200, 0, 0));
            s.format.setFontWeight(QFont::Bold);
            marks.append(s);
        }
        QTextEdit::ExtraSelection s = range(m_trace->token(m_step));
        s.format.setBackground(QColor(170, 200, 255));
        s.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        s.format.setUnderlineColor(kHere);
        marks.append(s);
    }
    box->setExtraSelections(marks);
}

void DebuggerController::showCaptures() {
    QTableWidget *table = m_view->captures;
    const std::vector<qsizetype> captures = m_trace->captures(m_step);
    // Captures come as start/end pairs, one pair per group, so the row count is half the vector's
    // size.
    const int groups = int(captures.size() / 2);
    table->setRowCount(groups);
    const auto cell = [table](int row, int column, const QString &text) {
        auto *item = table->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            table->setItem(row, column, item);
        }
        item->setText(text);
    };
    for (int g = 0; g < groups; ++g) {
        const qsizetype start = captures[std::size_t(2 * g)];
        const qsizetype end = captures[std::size_t(2 * g + 1)];
        cell(g, 0, QStringLiteral("组 %1").arg(g + 1));
        // A group counts as unset when its start is negative or its end lies before its start.
        const bool set = start >= 0 && end >= start;
        cell(g, 1, set ? QString::number(m_subjectOffsets.toBox(start)) : QStringLiteral("-"));
        cell(g, 2, set ? QString::number(m_subjectOffsets.toBox(end)) : QStringLiteral("-"));
        // The text is cut from the trace's subject with engine offsets, not the box positions
        // shown beside it.
        cell(g, 3,
             set ? shown(QStringView(m_trace->subject()).mid(start, end - start))
                 : QStringLiteral("(未设置)"));
    }
}

void DebuggerController::showVerdict() {
    QLabel *warning = m_view->warning;
    // No warning is shown for an invalid pattern, or when the trace agrees with the real match.
    if (!m_trace->isValid() || m_trace->agreesWithMatch()) {
        warning->hide();
        return;
    }
    QString what;
    // The first difference found is named: the status, then the number of matches, then their
    // positions.
    if (m_trace->realStatus() != m_trace->status())
        what = QStringLiteral("实际匹配%1，这里%2。")
                   .arg(statusName(m_trace->realStatus()), statusName(m_trace->status()));
    else if (m_trace->realMatches().size() != m_trace->matches().size())
        what = QStringLiteral("实际匹配找到 %1 个匹配，这里找到 %2 个。")
                   .arg(m_trace->realMatches().size())
                   .arg(m_trace->matches().size());
    else
        what = QStringLiteral("实际匹配找到的 %1 个匹配位置与这里不同。").arg(m_trace->realMatches().size());
    warning->setText(QStringLiteral("注意：实际的匹配结果与这里不同——") + what);
    warning->show();
}

void DebuggerController::compare() {
    if (!m_trace || !m_trace->isValid()) {
        // With no trace or an invalid pattern, nothing is compared and old results are cleared.
        m_comparison->clear();
        return;
    }
    m_comparison->start(m_value, m_previous, *m_trace);
}

void DebuggerController::fillGroups() {
    QComboBox *combo = m_view->backtrackGroup;
    const int chosen = m_breakpoints.backtrackGroup();
    const QSignalBlocker block(combo);
    combo->clear();
    // Item 0, "无", carries group 0, meaning no group.
    combo->addItem(QStringLiteral("无"), 0);
    int index = 0;
    if (m_value && m_value->tree.isValid()) {
        for (const SyntaxNode &node : m_value->tree.nodes) {
            // Only capturing groups are offered.
            if (node.kind != SyntaxNode::Kind::Group || node.groupKind != SyntaxNode::GroupKind::Capturing)
                continue;
            QString text = m_value->text.mid(node.begin, node.end - node.begin);
            // Long group texts are cut to 24 units plus an ellipsis.
            if (text.size() > 24)
                text = text.left(24) + QStringLiteral("…");
            combo->addItem(QStringLiteral("组 %1  %2").arg(node.number).arg(text), node.number);
            // Each group's pattern range is stored as a QPoint under UserRole + 1, which
            // backtrackGroupChosen reads back.
            combo->setItemData(combo->count() - 1,
                               QVariant::fromValue(QPoint(int(node.begin), int(node.end))), Qt::UserRole + 1);
            if (node.number == chosen)
                index = combo->count() - 1;
        }
    }
    // If the chosen group no longer exists in the new pattern, the choice falls back to none.
    combo->setCurrentIndex(index);
    // Called directly because the blocker suppresses the signal, so the breakpoint takes the
    // group's range in the new pattern.
    backtrackGroupChosen(index);
}

void DebuggerController::backtrackGroupChosen(int index) {
    QComboBox *combo = m_view->backtrackGroup;
    // For item 0, group 0 and an empty point are read, which clears the group breakpoint.
    const int group = combo->itemData(index).toInt();
    const QPoint range = combo->itemData(index, Qt::UserRole + 1).toPoint();
    m_breakpoints.setBacktrackGroup(group, TraceToken{range.x(), range.y()});
}

// The views give the nearest place between two characters; a click means the character under the mouse.
qsizetype DebuggerController::patternCharacterAt(const QPoint &point) const {
    QTextCursor cursor = m_view->pattern->cursorForPosition(point);
    // A click on the right half of character 3 yields position 4, whose caret lies left of the
    // click, so it steps back to 3. A click on its left half yields 3 and stays there.
    if (cursor.position() > 0 && point.x() < m_view->pattern->cursorRect(cursor).left())
        cursor.movePosition(QTextCursor::PreviousCharacter);
    return cursor.position();
}

qsizetype DebuggerController::subjectCharacterAt(const QPoint &point) const {
    const qsizetype position = m_view->subject->positionAt(point);
    const QRect caret = m_view->subject->cursorRect(position);
    // The same rule for the subject view, skipped when the caret rectangle is empty and gives no
    // edge to compare with.
    return position > 0 && !caret.isEmpty() && point.x() < caret.left() ? position - 1 : position;
}

int DebuggerController::tokenAt(qsizetype patternOffset) const {
    if (!m_trace)
        return -1;
    const std::vector<TraceToken> &tokens = m_trace->tokens();
    int best = -1;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TraceToken &t = tokens[i];
        const bool inside =
            t.from == t.to ? patternOffset == t.from : patternOffset >= t.from && patternOffset < t.to;
        if (inside &&
            (best < 0 || t.to - t.from < tokens[std::size_t(best)].to - tokens[std::size_t(best)].from))
            best = int(i);
    }
    return best;
}

void DebuggerController::toggleTokenAt(qsizetype patternPosition) {
    // Box positions are converted to engine offsets, which tokens use.
    const int token = tokenAt(m_patternOffsets.toEngine(patternPosition));
    if (token < 0)
        return;
    // The breakpoint stores the token itself, not its index, so it survives a new recording of a
    // changed pattern.
    m_breakpoints.toggleToken(m_trace->tokens()[std::size_t(token)]);
    showPattern();
}

void DebuggerController::togglePositionAt(qsizetype boxPosition) {
    // A position breakpoint needs a trace with steps; otherwise the click is ignored.
    if (!m_trace || m_trace->size() == 0)
        return;
    m_breakpoints.togglePosition(m_subjectOffsets.toEngine(boxPosition));
    showSubject();
}

QString DebuggerController::tokenTip(qsizetype patternPosition) const {
    const int token = tokenAt(m_patternOffsets.toEngine(patternPosition));
    if (token < 0)
        return {};
    const TraceToken &t = m_trace->tokens()[std::size_t(token)];
    // Shows the token's text, its step and backtrack counts, and what a click would do.
    QString tip = QStringLiteral("%1: %2 步，%3 次回溯")
                      .arg(m_trace->pattern().mid(t.from, t.to - t.from),
                           number(m_trace->stepsPerToken()[std::size_t(token)]),
                           number(m_trace->backtracksPerToken()[std::size_t(token)]));
    tip += m_breakpoints.hasToken(t) ? QStringLiteral("\n单击取消断点") : QStringLiteral("\n单击设置断点");
    return tip;
}

} // namespace rw
