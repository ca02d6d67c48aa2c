/*
 * Records a trace and answers questions about it afterwards. record has TraceProgram compile the
 * pattern for tracing, and TraceRun then fills the trace's steps, capture changes, checkpoints and
 * indexes through its friend access. After that the real search runs through Matcher over the same
 * range, so the trace can say whether it agrees. The queries unpack the packed steps, rebuild
 * captures from the nearest checkpoint onwards, and binary-search the sorted step-number indexes
 * m_starts and m_backtrackSteps for attempt bounds and jumps.
 */
#include "EngineTrace.h"

#include "TraceProgram.h"
#include "TraceRun.h"
#include "core/regex/Matcher.h"

#include <algorithm>

namespace rw {

namespace {
// The stored value for a capture bound that is not set; captures() turns it into -1.
constexpr std::uint32_t kUnset = ~std::uint32_t(0);
// The top bit of CaptureChange::group marks the last change recorded for a step, so the replay
// knows where that step's changes end.
constexpr std::uint32_t kLastChange = 0x80000000u;

// True when the first count matches of a and b agree in start and end for every group, group 0
// included. It is false if either set holds fewer than count matches or their group counts differ.
// With count 0 it is true whenever the group counts agree.
bool sameMatches(const MatchSet &a, const MatchSet &b, qsizetype count) {
    if (a.size() < count || b.size() < count || a.groupCount() != b.groupCount())
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        for (int g = 0; g <= a.groupCount(); ++g) {
            if (a.start(i, g) != b.start(i, g) || a.end(i, g) != b.end(i, g))
                return false;
        }
    }
    return true;
}
} // namespace

QString traceStepKindName(TraceStepKind kind) {
    switch (kind) {
    case TraceStepKind::Try:
        return QStringLiteral("尝试");
    case TraceStepKind::Backtrack:
        return QStringLiteral("回溯");
    case TraceStepKind::NewStart:
        return QStringLiteral("新的起点");
    case TraceStepKind::Success:
        return QStringLiteral("匹配成功");
    case TraceStepKind::Failure:
        return QStringLiteral("失败");
    }
    // Reached only for a value outside the enumerators, since the switch returns for each of them.
    return {};
}

std::shared_ptr<const EngineTrace> EngineTrace::record(const PatternValue &value, const QString &subject,
                                                       const TraceRange &range, std::uint64_t cap,
                                                       const std::function<bool()> &keepGoing,
                                                       Progress *progress) {
    auto trace = std::make_shared<EngineTrace>();
    trace->m_pattern = value.text;
    trace->m_options = value.options;
    trace->m_subject = subject;
    trace->m_range = range;
    // The cap is clamped to [1, largestCap], so 0 becomes 1 and anything above becomes
    // 2'000'000'000, and step numbers stay within 32 bits.
    trace->m_cap = std::clamp<std::uint64_t>(cap, 1, largestCap);
    const TraceProgram program(value);
    // The value pointer is taken before the validity check, so even an invalid trace keeps it.
    trace->m_value = program.valuePointer();
    // An invalid trace returns with no steps, zero groups and an empty match set.
    if (!program.isValid()) {
        trace->m_error = program.error();
        return trace;
    }
    trace->m_groups = program.translated().captureCount;
    trace->m_matches = MatchSet(trace->m_groups);
    TraceRun run(program, trace.get(), trace->m_cap, keepGoing, progress);
    run.search(subject, range);
    trace->m_truncated = run.truncated();
    trace->m_status = run.status();
    // TraceRun stores the count into progress only every kAskEvery steps, so the final count is
    // published here.
    if (progress)
        progress->steps.store(run.count(), std::memory_order_relaxed);
    // A canceled run returns before the comparison, so agreesWithMatch keeps its default.
    if (run.canceled())
        return trace;

    // The real search over the same text: the trace must end as it does, or say that it does not. A trace
    // cut by the cap, or of one attempt, is compared over the matches it has.
    Matcher matcher(value.compiled());
    MatchSet real(trace->m_groups);
    const qsizetype traced = trace->m_matches.size();
    // A truncated or single-attempt trace is compared only over the matches it has.
    const bool partial = trace->m_truncated || range.single;
    const qsizetype wanted = range.single ? 1 : traced;
    const MatchStatus status = matcher.findAll(
        subject, real,
        [&](MatchSet &found) { return (!partial || found.size() <= wanted) && (!keepGoing || keepGoing()); },
        range.from, range.startLimit);
    // Canceled counts as the caller's cancel only when keepGoing now says no. Otherwise the stop
    // came from the callback's own limit and is recorded as Ok.
    if (status == MatchStatus::Canceled && keepGoing && !keepGoing())
        return trace;
    trace->m_realStatus = status == MatchStatus::Canceled ? MatchStatus::Ok : status;
    // A truncated trace compares only the traced prefix and ignores status. A single trace needs
    // the same status and min(real count, 1) traced matches, e.g. 1 and 1, or 0 and 0. A full
    // trace needs the same status, the same count and the same positions.
    if (trace->m_truncated)
        trace->m_agrees = sameMatches(trace->m_matches, real, traced);
    else if (range.single)
        trace->m_agrees = trace->m_status == trace->m_realStatus && traced == std::min<qsizetype>(real.size(), 1) &&
                          sameMatches(trace->m_matches, real, traced);
    else
        trace->m_agrees = trace->m_status == trace->m_realStatus && real.size() == traced &&
                          sameMatches(trace->m_matches, real, traced);
    trace->m_realMatches = std::move(real);
    return trace;
}

std::uint64_t EngineTrace::countSteps(const PatternValue &value, QStringView subject, std::uint64_t limit,
                                      const std::function<bool()> &keepGoing, const TraceRange &range) {
    return TraceProgram(value).countSteps(subject, limit, keepGoing, range);
}

std::uint64_t EngineTrace::attemptFirstStep(std::uint64_t step) const {
    // upperBound gives the first start after step, and the entry before it is this attempt's
    // start. For example, with starts {0, 40, 95}, step 60 gives after = 2 and returns 40. A step
    // before every start returns 0.
    const std::size_t after = m_starts.upperBound(std::uint32_t(step));
    return after == 0 ? 0 : m_starts[after - 1];
}

qsizetype EngineTrace::attemptStart(std::uint64_t step) const {
    // With no steps, the attempt is taken to begin at the range's start.
    return size() == 0 ? m_range.from : at(attemptFirstStep(step));
}

std::uint64_t EngineTrace::attemptLastStep(std::uint64_t step) const {
    const std::size_t after = m_starts.upperBound(std::uint32_t(step));
    // The attempt ends one step before the next start, or at the trace's last step. With starts
    // {0, 40, 95}, step 60 ends at 94. On an empty trace, size() - 1 wraps to the largest value,
    // and the check below turns it into size().
    const std::uint64_t last = after == m_starts.size() ? size() - 1 : std::uint64_t(m_starts[after]) - 1;
    if (last >= size())
        return size();
    const TraceStepKind k = kind(last);
    // The last step counts as the attempt's end only if it is Failure or Success; otherwise the
    // cap cut the attempt short.
    return k == TraceStepKind::Failure || k == TraceStepKind::Success ? last : size();
}

std::vector<qsizetype> EngineTrace::captures(std::uint64_t step) const {
    std::vector<qsizetype> out(2 * std::size_t(m_groups), -1);
    if (step >= size() || m_groups == 0)
        return out;
    // A checkpoint holds the captures as they stood before its block's first step. Replaying the
    // flagged steps from there through step itself includes that step's own changes. For example,
    // step 5000 uses checkpoint 1 (step 4096) and replays steps 4096 to 5000.
    const Checkpoint &c = m_checkpoints[std::size_t(step / kCheckpointEvery)];
    std::vector<std::uint32_t> now = c.captures;
    std::size_t change = c.changeIndex;
    for (std::uint64_t s = step - step % kCheckpointEvery; s <= step; ++s) {
        if (!(m_steps[s].word & kChangedBit))
            continue;
        // Every flagged step has at least one change, and its last one carries kLastChange.
        for (;;) {
            const CaptureChange &x = m_changes[change++];
            const std::uint32_t g = x.group & ~kLastChange;
            now[2 * g] = x.start;
            now[2 * g + 1] = x.end;
            if (x.group & kLastChange)
                break;
        }
    }
    for (std::size_t i = 0; i < now.size(); ++i)
        out[i] = now[i] == kUnset ? -1 : qsizetype(now[i]);
    return out;
}

std::uint64_t EngineTrace::nextOfKind(std::uint64_t from, TraceStepKind wanted, bool backwards) const {
    const auto indexed = [&](const ChunkedVector<std::uint32_t> &steps) -> std::uint64_t {
        if (backwards) {
            // lowerBound finds the first entry not less than from, and the one before it is the
            // latest such step strictly before from. With backtracks {3, 9, 20}, from 9 gives 3.
            const std::size_t before = steps.lowerBound(std::uint32_t(std::min(from, size())));
            return before == 0 ? size() : steps[before - 1];
        }
        const std::size_t after = steps.upperBound(std::uint32_t(from));
        return after == steps.size() ? size() : steps[after];
    };
    if (wanted == TraceStepKind::NewStart)
        return indexed(m_starts);
    if (wanted == TraceStepKind::Backtrack)
        return indexed(m_backtrackSteps);
    return nextWhere(from, backwards, [&](std::uint64_t s) { return kind(s) == wanted; });
}

std::uint64_t EngineTrace::nextWhere(std::uint64_t from, bool backwards,
                                     const std::function<bool(std::uint64_t)> &stop) const {
    if (backwards) {
        // The decrement in the condition counts down from min(from, size()) - 1 to 0 without
        // wrapping the unsigned index.
        for (std::uint64_t s = std::min(from, size()); s-- > 0;) {
            if (stop(s))
                return s;
        }
        return size();
    }
    // The forward scan starts after from, never at from itself.
    for (std::uint64_t s = from + 1; s < size(); ++s) {
        if (stop(s))
            return s;
    }
    return size();
}

int EngineTrace::hottestToken() const {
    int best = -1;
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        if (m_tokenSteps[i] == 0)
            continue;
        // On equal counts, the token that begins earlier in the pattern wins.
        if (best < 0 || m_tokenSteps[i] > m_tokenSteps[std::size_t(best)] ||
            (m_tokenSteps[i] == m_tokenSteps[std::size_t(best)] && m_tokens[i].from < m_tokens[std::size_t(best)].from))
            best = int(i);
    }
    return best;
}

std::size_t EngineTrace::bytesUsed() const {
    // Each token costs its range plus its two counters, steps and backtracks.
    std::size_t bytes = m_steps.bytesUsed() + m_changes.bytesUsed() + m_starts.bytesUsed() +
                        m_backtrackSteps.bytesUsed() +
                        m_tokens.capacity() * (sizeof(TraceToken) + 2 * sizeof(std::uint64_t));
    for (const Checkpoint &c : m_checkpoints)
        bytes += sizeof(Checkpoint) + c.captures.capacity() * sizeof(std::uint32_t);
    return bytes;
}

} // namespace rw
