/*
 * Counts the engine steps of the debugged pattern and of one other pattern on a worker, over the
 * trace's subject and range, and writes both figures into the label. Each start begins a run from
 * m_runs. The worker gives up whenever that run is no longer current. Its delivered text is shown,
 * and m_done set, only if m_runs still finishes that run. The other pattern is the suggested
 * rewrite when there is one, else the previous pattern.
 */
#include "StepComparison.h"

#include "DebuggerText.h"
#include "core/regex/BacktrackCost.h"
#include "core/tasks/TaskPool.h"
#include "core/trace/EngineTrace.h"

#include <QLabel>

#include <algorithm>
#include <optional>

namespace rw {

using debugger::number;
using debugger::shown;

StepComparison::StepComparison(QLabel *label, QObject *parent) : QObject(parent), m_label(label) {}

StepComparison::~StepComparison() {
    m_runs.stop();
}

void StepComparison::stop() {
    m_runs.stop();
}

void StepComparison::clear() {
    m_runs.stop();
    m_done = false;
    if (m_label)
        m_label->clear();
}

void StepComparison::start(const PatternSnapshot &value, const PatternSnapshot &previous,
                           const EngineTrace &trace) {
    m_done = false;
    m_label->setText(QStringLiteral("步数对比: 计算中…"));
    const RunState::Run run = m_runs.begin();
    // Null when there is no previous pattern or it is the same as value, so a pattern is never
    // compared with itself.
    const PatternSnapshot older = previous && !previous->sameAs(*value) ? previous : nullptr;
    const QString subject = trace.subject();
    const TraceRange range = trace.range();
    // As far as the trace went, and at least the usual cap: a raised cap then costs no more than the trace
    // did, whatever the other pattern would take.
    const std::uint64_t limit = std::max(EngineTrace::defaultCap, trace.size());
    const bool started = runInBackground([this, run, value, older, subject, range, limit] {
        const auto keepGoing = [&run] { return run.isCurrent(); };
        const std::uint64_t mine = EngineTrace::countSteps(*value, subject, limit, keepGoing, range);
        if (!run.isCurrent())
            return;
        const BacktrackCost cost = BacktrackCost::analyse(value->tree, value->options);
        const RewriteHint hint = RewriteHint::find(*value, cost);
        PatternSnapshot other = older;
        QString otherName = QStringLiteral("上一版");
        // A rewrite hint takes precedence over the previous pattern.
        if (!hint.pattern.isEmpty()) {
            other = PatternValue::of(hint.pattern, value->options);
            otherName = QStringLiteral("改写建议");
        }
        std::optional<std::uint64_t> theirs;
        // A pattern whose tree is invalid gets no count, which leads to the "nothing to compare"
        // text.
        if (other && other->tree.isValid())
            theirs = EngineTrace::countSteps(*other, subject, limit, keepGoing, range);
        if (!run.isCurrent())
            return;
        // A count that reached limit stopped there, so it is shown as "≥" followed by the limit.
        const auto count = [limit](std::uint64_t n) {
            return n >= limit ? QStringLiteral("≥ ") + number(limit) : number(n);
        };
        QString text = QStringLiteral("步数对比: 当前 %1  %2 步").arg(shown(value->text), count(mine));
        if (theirs)
            text += QStringLiteral("  |  %1 %2  %3 步").arg(otherName, shown(other->text), count(*theirs));
        else
            text += QStringLiteral("  |  没有改写建议，也没有上一版可比");
        run.deliver([this, run, text] {
            // A superseded run, or a label already destroyed, leaves the label as it is.
            if (!m_runs.finish(run) || !m_label)
                return;
            m_label->setText(text);
            m_done = true;
        });
    });
    // When the worker could not be started, the run is stopped so it does not stay open.
    if (!started)
        m_runs.stop();
}

} // namespace rw
