#pragma once

#include "core/trace/EngineTrace.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace rw {

// Where 运行 and 反向运行 stop: tokens of the pattern (as written), positions of the subject (engine
// offsets) and the backtracks into one group. They are kept by place, not by step, so they outlive a
// trace recorded again for a changed pattern or text.
class Breakpoints final {
public:
    // Adds the breakpoint, or removes it when it is set.
    void toggleToken(const TraceToken &token);
    void togglePosition(qsizetype offset);
    // The group whose backtracks stop a run, by its range in the pattern; 0 for none.
    void setBacktrackGroup(int group, const TraceToken &range);

    bool hasToken(const TraceToken &token) const;
    bool hasPosition(qsizetype offset) const;
    const std::vector<TraceToken> &tokens() const { return m_tokens; }
    const std::vector<qsizetype> &positions() const { return m_positions; }
    int backtrackGroup() const { return m_group; }
    bool isEmpty() const { return m_tokens.empty() && m_positions.empty() && m_group == 0; }

    // Whether a run through trace stops at a step: one that tries a token with a breakpoint, the first of
    // the steps at a position with one (a run does not stop again while it stays there), or a 回溯 to a
    // token that begins inside the chosen group. Made once per run; it reads trace, which must outlive it.
    std::function<bool(std::uint64_t)> stopper(const EngineTrace &trace) const;

private:
    std::vector<TraceToken> m_tokens;
    std::vector<qsizetype> m_positions; // ascending
    int m_group = 0;
    TraceToken m_groupRange;
};

} // namespace rw
