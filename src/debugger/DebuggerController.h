#pragma once

#include "Breakpoints.h"
#include "TextOffsets.h"
#include "core/regex/PatternValue.h"
#include "core/tasks/RunState.h"
#include "core/trace/EngineTrace.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <memory>

class QPushButton;
class QWidget;

namespace rw {

class PatternOwner;
class TextEditor;
struct DebuggerView;
class StepComparison;
class SubjectMarks;

// What the debugger reads and where it is opened from.
struct DebuggerWidgets {
    PatternOwner *pattern = nullptr; // the pattern it traces, followed as the user types
    QPushButton *button = nullptr;   // 按钮_调试
    TextEditor *source = nullptr; // 编辑框_源文本: the subject when opened from the button or the pattern
    QWidget *window = nullptr;    // the debugger window's parent
};

// 调试器: every step the engine takes for the pattern over a subject, recorded on a worker and stepped
// through forwards and backwards, with breakpoints on tokens, on positions and on backtracks into a group,
// the captures at each step, where and why an attempt failed, the steps each token cost, and the count
// beside the rewrite the cost node suggests (or the pattern as it was before).
//
// A reader of the pattern: a change of the pattern or its options records again and keeps the step number
// when it still exists. With the source text as the subject, an edit there records again after a pause.
// Recording stops at once when what it records for has changed, and when the window closes.
class DebuggerController final : public QObject {
    Q_OBJECT
public:
    explicit DebuggerController(const DebuggerWidgets &widgets, QObject *parent = nullptr);
    ~DebuggerController() override;

    // The source text as the subject, the search starting at its caret (at its start when the caret is at the
    // end of the text).
    void open();
    // One attempt over subject (the engine's text): the one that starts at start, as the results list's row
    // that it found.
    void openMatch(const QString &subject, qsizetype start);
    // A text no box holds as the subject (a test's sample, the cost node's worst input), searched whole.
    void openText(const QString &subject);

    QWidget *window() const;
    const RunState &runState() const { return m_runs; }
    // The trace on show; null while the first one is recorded.
    const std::shared_ptr<const EngineTrace> &trace() const { return m_trace; }
    std::uint64_t step() const { return m_step; }
    // Goes to step (clamped to the trace) and shows it.
    void goTo(std::uint64_t step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Subject { SourceBox, Given };

    void build();
    // The pattern as it is now becomes the one debugged; the one before it is kept for the comparison.
    void takePattern();
    void show();
    // Records the pattern over the subject again; keepStep keeps the step number the user is at.
    void record(bool keepStep);
    void recordFromSource(bool keepStep);
    void recorded(std::shared_ptr<const EngineTrace> trace, TextOffsets offsets, bool keepStep);
    void patternSettled(const PatternSnapshot &value);
    void stopAll();
    void releaseTrace();
    void compare();

    void showStep();
    void showPattern();
    void showSubject();
    void showCaptures();
    void showVerdict();
    void setStepping(bool enabled);

    void stepBy(int delta);
    void nextOfKind(TraceStepKind kind);
    void runTo(bool backwards);
    void continueRecording();
    void toggleTokenAt(qsizetype patternPosition);
    void togglePositionAt(qsizetype boxPosition);
    void backtrackGroupChosen(int index);
    void fillGroups();
    QString tokenTip(qsizetype patternPosition) const;
    qsizetype patternCharacterAt(const QPoint &point) const;
    qsizetype subjectCharacterAt(const QPoint &point) const;
    int tokenAt(qsizetype patternOffset) const;

    DebuggerWidgets m_w;
    std::unique_ptr<DebuggerView> m_view;
    std::unique_ptr<SubjectMarks> m_marks;
    std::unique_ptr<StepComparison> m_comparison;
    RunState m_runs;
    QTimer m_sourcePause;
    QTimer m_progressTick;
    std::shared_ptr<EngineTrace::Progress> m_progress;

    Subject m_subjectKind = Subject::SourceBox;
    QString m_subject;
    TraceRange m_range;
    std::uint64_t m_cap = EngineTrace::defaultCap;
    PatternSnapshot m_value;
    PatternSnapshot m_previous;
    TextOffsets m_subjectOffsets;
    TextOffsets m_patternOffsets;
    std::shared_ptr<const EngineTrace> m_trace;
    std::uint64_t m_step = 0;
    // The trace shown is the whole record for m_value and m_subject (not one stopped half-way).
    bool m_traceComplete = false;
    // The subject view needs a store of its own, made with the next trace.
    bool m_subjectStore = false;
    // Counts the takes of the source text: only the latest one's text is recorded.
    quint64 m_sourceRequest = 0;
    QPoint m_pressedAt;
    Breakpoints m_breakpoints;
};

} // namespace rw
