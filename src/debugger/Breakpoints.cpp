/*
 * Keeps the debugger's breakpoints as a list of pattern tokens in the order they were set, an
 * ascending list of subject offsets, and one chosen group with its range in the pattern, and turns
 * them into a per-step test over a recorded trace. Each toggle adds the breakpoint or removes it.
 * The ascending order lets position lookups use a binary search. stopper works out one flag per
 * trace token ahead of time, so each step is tested with a few indexed reads.
 */
#include "Breakpoints.h"

#include <algorithm>

namespace rw {

void Breakpoints::toggleToken(const TraceToken &token) {
    // Tokens are matched by equality, so a breakpoint follows the token's place in the pattern,
    // not its index in any trace.
    const auto it = std::find(m_tokens.begin(), m_tokens.end(), token);
    if (it != m_tokens.end())
        m_tokens.erase(it);
    else
        m_tokens.push_back(token);
}

void Breakpoints::togglePosition(qsizetype offset) {
    // lower_bound gives both the membership test and the insertion point that keeps the list
    // ascending. Inserting 7 into {3, 9} lands between them.
    const auto it = std::lower_bound(m_positions.begin(), m_positions.end(), offset);
    if (it != m_positions.end() && *it == offset)
        m_positions.erase(it);
    else
        m_positions.insert(it, offset);
}

void Breakpoints::setBacktrackGroup(int group, const TraceToken &range) {
    m_group = group;
    m_groupRange = range;
}

bool Breakpoints::hasToken(const TraceToken &token) const {
    return std::find(m_tokens.begin(), m_tokens.end(), token) != m_tokens.end();
}

bool Breakpoints::hasPosition(qsizetype offset) const {
    return std::binary_search(m_positions.begin(), m_positions.end(), offset);
}

std::function<bool(std::uint64_t)> Breakpoints::stopper(const EngineTrace &trace) const {
    // Per token of the trace: whether trying it stops, and whether a backtrack into it does. Asked once per
    // step over millions of steps, so the test is two lookups.
    const std::vector<TraceToken> &tokens = trace.tokens();
    // Both flag tables are indexed like trace.tokens(), which is what trace.tokenIndex(step)
    // points into.
    std::vector<std::uint8_t> onTry(tokens.size(), 0);
    std::vector<std::uint8_t> onBacktrack(tokens.size(), 0);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        onTry[i] = hasToken(tokens[i]);
        // A token belongs to the group when its start lies in [from, to). Group 0 means no group,
        // so every backtrack flag stays clear.
        onBacktrack[i] =
            m_group > 0 && tokens[i].from >= m_groupRange.from && tokens[i].from < m_groupRange.to;
    }
    // The positions are copied into the closure, so a toggle made during a run does not change it.
    // The trace is captured by reference only.
    return [&trace, onTry = std::move(onTry), onBacktrack = std::move(onBacktrack),
            positions = m_positions](std::uint64_t step) {
        const std::uint32_t token = trace.tokenIndex(step);
        // The size checks keep a token index beyond the table from being read; such a step is then
        // tested only against positions.
        if (token < onTry.size() && onTry[token])
            return true;
        if (token < onBacktrack.size() && onBacktrack[token] && trace.kind(step) == TraceStepKind::Backtrack)
            return true;
        if (positions.empty())
            return false;
        const qsizetype at = trace.at(step);
        // Only the first of a run of steps at one offset stops. With steps 5, 6 and 7 all at
        // offset 12 and a breakpoint at 12, only step 5 qualifies, because steps 6 and 7 follow a
        // step at the same offset.
        return std::binary_search(positions.begin(), positions.end(), at) &&
               (step == 0 || trace.at(step - 1) != at);
    };
}

} // namespace rw
