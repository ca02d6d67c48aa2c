#pragma once

#include "EngineTrace.h"
#include "TraceProgram.h"

#include <pcre2.h>

#include <QStringView>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace rw {

// One search of a TraceProgram over a subject, step by step through the interpreter's callouts: counts the
// steps, and records them into a trace when given one. Counting and recording go through the same code, so
// the cost figures and the debugger count alike.
//
// What PCRE2 tells and what it does not: a callout comes before each item the interpreter tries; its
// flags say that a new attempt began (PCRE2_CALLOUT_STARTMATCH) and that the interpreter went back since
// the previous callout (PCRE2_CALLOUT_BACKTRACK), nothing more. So a backtrack is seen only at the next
// item tried, several in a row are one, and one that ends an attempt shows as that attempt's failure,
// which PCRE2 does not report at all: it is told here from the next attempt's start or the search's end.
// Leaving a look-around also raises the backtrack flag; a step right after a look-around is a try. JIT
// gives no callout flags, hence the interpreter.
class TraceRun final {
public:
    TraceRun(const TraceProgram &program, EngineTrace *into, std::uint64_t cap,
             const std::function<bool()> &keepGoing, EngineTrace::Progress *progress);
    ~TraceRun();
    TraceRun(const TraceRun &) = delete;
    TraceRun &operator=(const TraceRun &) = delete;

    // Searches subject as Match does (the global loop, 逐行匹配), starts bounded by range.
    void search(QStringView subject, const TraceRange &range);

    std::uint64_t count() const { return m_count; }
    bool truncated() const { return m_truncated; }
    bool canceled() const { return m_canceled; }
    MatchStatus status() const { return m_status; }

private:
    static int callout(pcre2_callout_block *block, void *data);
    int step(const pcre2_callout_block &block);
    // Adds one step; false once the cap is reached.
    bool push(TraceStepKind kind, std::size_t at, std::uint32_t token, const pcre2_callout_block *block);
    // Ends the attempt under way, with a 失败 step unless it succeeded; false once the cap is reached.
    bool endAttempt();
    std::uint32_t tokenIndex(const pcre2_callout_block &block);
    std::uint32_t intern(const TraceToken &token);
    void recordCaptures(const pcre2_callout_block *block);
    // One subject (the whole text, or one line of it at base); false when the search must stop.
    bool searchPiece(QStringView piece, std::size_t base, std::size_t pos, std::size_t limit, bool onlyOne);
    bool stopped() const { return m_truncated || m_canceled || m_status != MatchStatus::Ok; }

    const TraceProgram &m_program;
    EngineTrace *m_into;
    std::uint64_t m_cap;
    const std::function<bool()> &m_keepGoing;
    EngineTrace::Progress *m_progress;
    pcre2_match_context *m_context = nullptr;
    pcre2_match_data *m_data = nullptr;
    const std::vector<int> &m_emptyIterationGroups;

    std::uint64_t m_count = 0;
    std::uint64_t m_askAt = 0;
    bool m_truncated = false;
    bool m_canceled = false;
    MatchStatus m_status = MatchStatus::Ok;
    bool m_global = true;
    bool m_foundOne = false;

    // The piece being searched: its offset in the subject.
    std::size_t m_base = 0;
    // The attempt under way.
    bool m_inAttempt = false;
    bool m_succeeded = false;
    std::size_t m_furthest = 0;
    std::uint32_t m_furthestToken = 0;

    // Recording only: the token of each PCRE2 offset met so far, the tokens by range, the captures of the
    // step before.
    std::vector<std::int32_t> m_itemToken;
    std::unordered_map<quint64, std::uint32_t> m_tokenIds;
    std::vector<std::uint32_t> m_captures;
    std::vector<std::size_t> m_scratch;
};

} // namespace rw
