#pragma once

#include "core/regex/MatchSet.h"
#include "core/regex/Pattern.h"
#include "core/regex/PatternError.h"
#include "core/regex/PatternValue.h"
#include "core/trace/ChunkedVector.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rw {

class TraceRun;

// What the engine did at one step of a trace.
enum class TraceStepKind : std::uint8_t {
    Try,       // 尝试: tries a token of the pattern at a subject position
    Backtrack, // 回溯: came back to an earlier choice and tries a token there
    NewStart,  // 新的起点: a new attempt begins at a start position and tries the pattern's first token
    Success,   // 匹配成功: the attempt reached the pattern's end; `at` is the match's end
    Failure,   // 失败: the attempt gave up; `at` is the furthest position it reached, the token the one it
               // tried there last
};

// The Chinese name of a kind, as the debugger and --debug show it.
QString traceStepKindName(TraceStepKind kind);

// A range of the pattern as written (the pattern value's text, "\r\n" breaks), in UTF-16 units.
struct TraceToken {
    qsizetype from = 0;
    qsizetype to = 0;
    friend bool operator==(const TraceToken &, const TraceToken &) = default;
};

// Where a trace searches: the whole subject, or only starts in [from, startLimit] (as Matcher::findAll
// bounds them: what lies around is still seen), and only the first match when `single`.
struct TraceRange {
    qsizetype from = 0;
    qsizetype startLimit = -1; // -1: the subject's end
    bool single = false;       // one attempt's match only, whatever the global option says
};

// Every step the engine takes for one search of a pattern over a subject, recorded on PCRE2's interpreter
// with a callout before every item of the pattern and the optimisations that skip steps turned off. Made
// on a worker by record(); immutable afterwards and shared read-only with any thread.
//
// A step costs 8 bytes; the captures are kept as the changes between steps, with the whole set every few
// thousand steps, so the captures at any step are rebuilt from at most that many changes.
class EngineTrace final {
public:
    static constexpr std::uint64_t defaultCap = 10'000'000;
    // The cap's own ceiling: steps are numbered in 32 bits.
    static constexpr std::uint64_t largestCap = 2'000'000'000;

    struct Progress {
        std::atomic<std::uint64_t> steps{0};
    };

    // Traces value (its text and options, 逐行匹配 included) over subject (the engine's text). Stops after
    // cap steps (truncated() then says so), or when keepGoing, asked every few ten thousand steps, says no
    // (the trace is then incomplete and not worth showing). progress, when given, follows the count.
    static std::shared_ptr<const EngineTrace> record(const PatternValue &value, const QString &subject,
                                                     const TraceRange &range = {}, std::uint64_t cap = defaultCap,
                                                     const std::function<bool()> &keepGoing = {},
                                                     Progress *progress = nullptr);

    // The number of steps record() would record, counted the same way without keeping them: the measure
    // of the backtracking-cost figures. Stops at limit and returns it.
    static std::uint64_t countSteps(const PatternValue &value, QStringView subject, std::uint64_t limit,
                                    const std::function<bool()> &keepGoing = {}, const TraceRange &range = {});

    // Valid unless the pattern does not compile; error() then says why and where, and there are no steps.
    bool isValid() const { return !m_error.isError(); }
    const PatternError &error() const { return m_error; }
    const QString &pattern() const { return m_pattern; }
    const RegexOptions &options() const { return m_options; }
    const QString &subject() const { return m_subject; }
    const TraceRange &range() const { return m_range; }

    std::uint64_t size() const { return m_steps.size(); }
    std::uint64_t backtracks() const { return m_backtracks; }
    // The cap stopped the run before the search ended.
    bool truncated() const { return m_truncated; }
    std::uint64_t cap() const { return m_cap; }

    TraceStepKind kind(std::uint64_t step) const { return TraceStepKind(m_steps[step].word & kKindMask); }
    qsizetype at(std::uint64_t step) const { return qsizetype(m_steps[step].at); }
    TraceToken token(std::uint64_t step) const { return m_tokens[tokenIndex(step)]; }
    std::uint32_t tokenIndex(std::uint64_t step) const { return m_steps[step].word >> kTokenShift; }
    // Where the attempt that step belongs to began.
    qsizetype attemptStart(std::uint64_t step) const;
    // The first step of that attempt (its 新的起点).
    std::uint64_t attemptFirstStep(std::uint64_t step) const;
    // The attempt's 失败 or 匹配成功 step, or size() when the trace stops before the attempt ends.
    std::uint64_t attemptLastStep(std::uint64_t step) const;
    // The captures when step is taken: (start, end) per group from 1, -1 for a group not set (yet).
    std::vector<qsizetype> captures(std::uint64_t step) const;

    // The next step after `from` (before it when backwards) of the given kind; size() when none.
    std::uint64_t nextOfKind(std::uint64_t from, TraceStepKind kind, bool backwards = false) const;
    // The next step after `from` (before it when backwards) for which stop(step) holds; size() when none.
    std::uint64_t nextWhere(std::uint64_t from, bool backwards,
                            const std::function<bool(std::uint64_t)> &stop) const;

    // The distinct tokens the steps show, and per token the steps and backtracks spent in it.
    const std::vector<TraceToken> &tokens() const { return m_tokens; }
    const std::vector<std::uint64_t> &stepsPerToken() const { return m_tokenSteps; }
    const std::vector<std::uint64_t> &backtracksPerToken() const { return m_tokenBacktracks; }
    // The token with the most steps (ties: the first in the pattern); -1 when there are no steps.
    int hottestToken() const;

    // The matches the trace found (all of them, or those before the cap).
    const MatchSet &matches() const { return m_matches; }
    // What a search stopped by the engine's own limits or by memory ended with; Ok otherwise.
    MatchStatus status() const { return m_status; }

    // The real search (JIT, optimisations on, the program's limits) over the same subject and range: whether
    // it found exactly the trace's matches and ended as the trace did. Set by record() for a trace that ran to
    // its end; a truncated trace is compared over the matches it has.
    bool agreesWithMatch() const { return m_agrees; }
    MatchStatus realStatus() const { return m_realStatus; }
    const MatchSet &realMatches() const { return m_realMatches; }

    // For a 失败 step: the sentence that says where and why the attempt failed, e.g.
    // "从第 12 个字符开始的尝试在第 19 个字符处失败：`\d` 需要数字，实际是 'x'". Positions are counted as
    // positionOf says (engine offset to a 0-based position the user sees; the identity by default).
    QString failureText(std::uint64_t step, const std::function<qsizetype(qsizetype)> &positionOf = {}) const;

    // Bytes held by the steps, the captures and the indexes.
    std::size_t bytesUsed() const;

private:
    friend class TraceRun;
    static constexpr std::uint32_t kKindMask = 0x7;
    static constexpr std::uint32_t kChangedBit = 0x8; // the captures differ from the step before
    static constexpr int kTokenShift = 4;
    static constexpr std::uint64_t kCheckpointEvery = 4096;

    struct Step {
        std::uint32_t at;
        std::uint32_t word; // token index << kTokenShift | changed bit | kind
    };
    struct CaptureChange {
        std::uint32_t group; // from 0 (the pattern's group 1); the top bit marks the step's last change
        std::uint32_t start; // ~0u: not set
        std::uint32_t end;
    };
    struct Checkpoint {
        std::uint64_t changeIndex = 0; // the first change of the steps from this checkpoint on
        std::vector<std::uint32_t> captures;
    };

    QString m_pattern;
    RegexOptions m_options;
    QString m_subject;
    TraceRange m_range;
    PatternError m_error;
    int m_groups = 0;

    ChunkedVector<Step> m_steps;
    ChunkedVector<CaptureChange> m_changes;
    std::vector<Checkpoint> m_checkpoints;
    // The steps that begin an attempt, and the backtracks, in order: jumps to them need no scan.
    ChunkedVector<std::uint32_t> m_starts;
    ChunkedVector<std::uint32_t> m_backtrackSteps;
    std::vector<TraceToken> m_tokens;
    std::vector<std::uint64_t> m_tokenSteps;
    std::vector<std::uint64_t> m_tokenBacktracks;
    std::uint64_t m_backtracks = 0;
    std::uint64_t m_cap = defaultCap;
    bool m_truncated = false;
    MatchSet m_matches;
    MatchStatus m_status = MatchStatus::Ok;
    bool m_agrees = true;
    MatchStatus m_realStatus = MatchStatus::Ok;
    MatchSet m_realMatches;
    // For the failure sentence: the pattern's tree, read from m_pattern.
    std::shared_ptr<const PatternValue> m_value;
};

} // namespace rw
