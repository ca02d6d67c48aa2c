/*
 * Drives one traced search. It runs PCRE2's interpreter over the subject, or over each line with
 * perLine, and turns every automatic callout into a step, which it records into an EngineTrace or,
 * with no trace, only counts. Callouts go through step, which classifies the step and first closes
 * an unfinished attempt with a Failure step when a new start arrives. push enforces the cap and
 * writes the packed step, capture changes, checkpoints and indexes. searchPiece repeats
 * pcre2_match for global search and records the matches. The callout and the search loop share
 * m_inAttempt, m_succeeded, m_furthest and m_base.
 */
#include "TraceRun.h"

#include "core/regex/EngineGroups.h"
#include "core/regex/EngineLimits.h"
#include "core/text/TextLines.h"

#include <algorithm>

namespace rw {

namespace {
// How often the run asks whether it is still wanted, and tells its progress.
constexpr std::uint64_t kAskEvery = 64 * 1024;
// These encodings must equal those in EngineTrace.cpp, since captures() decodes what push writes.
constexpr std::uint32_t kUnset = ~std::uint32_t(0);
constexpr std::uint32_t kLastChange = 0x80000000u;
} // namespace

TraceRun::TraceRun(const TraceProgram &program, EngineTrace *into, std::uint64_t cap,
                   const std::function<bool()> &keepGoing, EngineTrace::Progress *progress)
    : m_program(program), m_into(into), m_cap(cap), m_keepGoing(keepGoing), m_progress(progress),
      m_emptyIterationGroups(program.translated().emptyIterationGroups), m_askAt(kAskEvery) {
    // The context and the match data are made once and reused for every pcre2_match call of the
    // run.
    m_context = pcre2_match_context_create(nullptr);
    m_data = pcre2_match_data_create_from_pattern(program.code(), nullptr);
    pcre2_set_callout(m_context, &TraceRun::callout, this);
    // The cap bounds the run; the interpreter's memory is bounded as Match bounds it.
    pcre2_set_match_limit(m_context, 0xFFFFFFFF);
    pcre2_set_depth_limit(m_context, EngineLimits::depthLimit);
    pcre2_set_heap_limit(m_context, EngineLimits::heapLimitKiB);
    m_global = program.value().options.global;
    // With no trace, as in countSteps, the caches stay empty, and tokenIndex and recordCaptures
    // are never reached.
    if (m_into) {
        m_itemToken.assign(std::size_t(program.translated().pattern.size()) + 1, -1);
        m_captures.assign(2 * std::size_t(program.translated().captureCount), kUnset);
    }
}

TraceRun::~TraceRun() {
    pcre2_match_data_free(m_data);
    pcre2_match_context_free(m_context);
}

int TraceRun::callout(pcre2_callout_block *block, void *data) {
    auto *run = static_cast<TraceRun *>(data);
    // Callouts other than the automatic ones come from the translation and go to
    // rejectEmptyIteration.
    if (block->callout_number != kAutomaticCallout)
        return rejectEmptyIteration(block, run->m_emptyIterationGroups);
    return run->step(*block);
}

int TraceRun::step(const pcre2_callout_block &block) {
    // The check runs every kAskEvery steps. A negative callout return makes pcre2_match abandon
    // the search and return that code.
    if (m_count >= m_askAt) {
        m_askAt = m_count + kAskEvery;
        if (m_progress)
            m_progress->steps.store(m_count, std::memory_order_relaxed);
        if (m_keepGoing && !m_keepGoing()) {
            m_canceled = true;
            return PCRE2_ERROR_CALLOUT;
        }
    }
    const bool starts = block.callout_flags & PCRE2_CALLOUT_STARTMATCH;
    // A start arriving while an attempt is still open means that attempt ended without success.
    // Its Failure step is pushed before the new start's step, and if the cap refuses it the search
    // is abandoned.
    if (starts && m_inAttempt && !endAttempt())
        return PCRE2_ERROR_CALLOUT;
    TraceStepKind kind = TraceStepKind::Try;
    // Precedence: the pattern's end means Success, even on a start; then a start means NewStart;
    // then a backtrack flag means Backtrack, unless the engine is only leaving a look-around.
    if (block.pattern_position >= std::size_t(m_program.translated().pattern.size()))
        kind = TraceStepKind::Success;
    else if (starts)
        kind = TraceStepKind::NewStart;
    else if ((block.callout_flags & PCRE2_CALLOUT_BACKTRACK) && !m_program.followsLookaround(block.pattern_position))
        kind = TraceStepKind::Backtrack;
    if (starts) {
        m_inAttempt = true;
        m_succeeded = false;
        m_furthest = block.current_position;
    }
    if (kind == TraceStepKind::Success)
        m_succeeded = true;
    const std::uint32_t token = m_into ? tokenIndex(block) : 0;
    if (!push(kind, block.current_position, token, &block))
        return PCRE2_ERROR_CALLOUT;
    // Using >= lets a later token at the same furthest position replace an earlier one, so Failure
    // names the token tried there last.
    if (block.current_position >= m_furthest) {
        m_furthest = block.current_position;
        m_furthestToken = token;
    }
    return 0;
}

// A successful attempt adds nothing. A failed one gets a Failure step at its furthest position,
// and false means the cap refused it.
bool TraceRun::endAttempt() {
    m_inAttempt = false;
    if (m_succeeded)
        return true;
    return push(TraceStepKind::Failure, m_furthest, m_furthestToken, nullptr);
}

std::uint32_t TraceRun::tokenIndex(const pcre2_callout_block &block) {
    // Every offset past the pattern shares the last slot, the pattern's end.
    std::int32_t &cached = m_itemToken[std::min<std::size_t>(block.pattern_position, m_itemToken.size() - 1)];
    if (cached >= 0)
        return std::uint32_t(cached);
    cached = std::int32_t(intern(m_program.tokenOf(block.pattern_position, block.next_item_length)));
    return std::uint32_t(cached);
}

std::uint32_t TraceRun::intern(const TraceToken &token) {
    // The key packs from into the high 32 bits and to into the low 32 bits, so equal ranges
    // reached from different items share one id.
    const quint64 key = (quint64(token.from) << 32) | quint64(std::uint32_t(token.to));
    auto found = m_tokenIds.find(key);
    if (found == m_tokenIds.end()) {
        // A new token gets zero counters in the same call, which keeps m_tokens, m_tokenSteps and
        // m_tokenBacktracks indexed alike.
        found = m_tokenIds.emplace(key, std::uint32_t(m_into->m_tokens.size())).first;
        m_into->m_tokens.push_back(token);
        m_into->m_tokenSteps.push_back(0);
        m_into->m_tokenBacktracks.push_back(0);
    }
    return found->second;
}

bool TraceRun::push(TraceStepKind kind, std::size_t at, std::uint32_t token, const pcre2_callout_block *block) {
    // At the cap the step is refused and the count stays at cap. Callers turn the false into
    // PCRE2_ERROR_CALLOUT.
    if (m_count >= m_cap) {
        m_truncated = true;
        return false;
    }
    if (m_into) {
        EngineTrace &t = *m_into;
        const std::uint64_t n = m_count;
        // The checkpoint is taken before this step's captures are applied. It holds the captures
        // as they stood and the index where this step's changes will begin, which is where
        // captures() replays from.
        if (n % EngineTrace::kCheckpointEvery == 0)
            t.m_checkpoints.push_back({t.m_changes.size(), m_captures});
        const std::size_t changesBefore = t.m_changes.size();
        if (block)
            recordCaptures(block);
        std::uint32_t word = (token << EngineTrace::kTokenShift) | std::uint32_t(kind);
        // Only when recordCaptures added changes does the step get the changed bit and its last
        // change the kLastChange mark.
        if (t.m_changes.size() != changesBefore) {
            t.m_changes.back().group |= kLastChange;
            word |= EngineTrace::kChangedBit;
        }
        // Adding m_base makes per-line searches record positions in the whole subject.
        t.m_steps.push_back({std::uint32_t(m_base + at), word});
        ++t.m_tokenSteps[token];
        // A Success that is also a start, from an attempt matching at its first callout, is
        // indexed as an attempt start.
        if (kind == TraceStepKind::NewStart || (kind == TraceStepKind::Success && block &&
                                                (block->callout_flags & PCRE2_CALLOUT_STARTMATCH)))
            t.m_starts.push_back(std::uint32_t(n));
        if (kind == TraceStepKind::Backtrack) {
            ++t.m_tokenBacktracks[token];
            t.m_backtrackSteps.push_back(std::uint32_t(n));
            ++t.m_backtracks;
        }
    }
    ++m_count;
    return true;
}

void TraceRun::recordCaptures(const pcre2_callout_block *block) {
    const std::size_t groups = m_captures.size() / 2;
    if (groups == 0)
        return;
    const std::size_t *pairs = patternGroups(block->offset_vector, block->capture_top,
                                             m_program.translated().groupCopies, groups, m_scratch);
    EngineTrace &t = *m_into;
    for (std::size_t g = 1; g <= groups; ++g) {
        const bool set = pairs[2 * g] != ~std::size_t(0);
        const std::uint32_t start = set ? std::uint32_t(m_base + pairs[2 * g]) : kUnset;
        const std::uint32_t end = set ? std::uint32_t(m_base + pairs[2 * g + 1]) : kUnset;
        std::uint32_t &mineStart = m_captures[2 * (g - 1)];
        std::uint32_t &mineEnd = m_captures[2 * (g - 1) + 1];
        // Only groups that differ from their last recorded values add a change. If group 1 stays
        // (3, 7) and group 2 becomes (8, 9), one change {1, 8, 9} is pushed.
        if (mineStart == start && mineEnd == end)
            continue;
        mineStart = start;
        mineEnd = end;
        t.m_changes.push_back({std::uint32_t(g - 1), start, end});
    }
}

bool TraceRun::searchPiece(QStringView piece, std::size_t base, std::size_t pos, std::size_t limit,
                           bool onlyOne) {
    const auto text = reinterpret_cast<PCRE2_SPTR>(piece.utf16());
    const std::size_t length = std::size_t(piece.size());
    m_base = base;
    // The offset limit applies only when the start limit is before the piece's end; PCRE2_UNSET
    // removes it.
    pcre2_set_offset_limit(m_context, limit == length ? PCRE2_UNSET : limit);
    while (pos <= limit) {
        // Cleared before each call, so only a callout during this call can mark an attempt as
        // open.
        m_inAttempt = false;
        const int rc = pcre2_match(m_program.code(), text, length, pos, 0, m_data, m_context);
        if (rc == PCRE2_ERROR_NOMATCH) {
            // The last attempt of a failed search gets its Failure here, since no later start
            // closes it.
            if (m_inAttempt)
                endAttempt();
            return !stopped();
        }
        // Other negative codes come either from the cap or a cancel, through the callout, or from
        // PCRE2's depth, heap or memory limits. Only the latter set LimitExceeded.
        if (rc < 0) {
            if (!m_truncated && !m_canceled)
                m_status = MatchStatus::LimitExceeded; // depth, heap or memory
            return false;
        }
        const std::size_t *ovector = pcre2_get_ovector_pointer(m_data);
        // A branch of a top-level alternation ends at its "|" with no callout at the pattern's end.
        if (m_inAttempt && !m_succeeded) {
            // The missing Success step is placed at the match's end, with the empty token at the
            // pattern's end.
            const qsizetype end = m_program.value().text.size();
            if (!push(TraceStepKind::Success, ovector[1], m_into ? intern({end, end}) : 0, nullptr))
                return false;
        }
        m_inAttempt = false;
        if (m_into) {
            std::vector<std::size_t> scratch;
            // Adding base moves the recorded match positions from the piece into the whole
            // subject.
            m_into->m_matches.append(patternGroups(ovector, ~std::size_t(0), m_program.translated().groupCopies,
                                                   std::size_t(m_program.translated().captureCount), scratch),
                                     base);
        }
        m_foundOne = true;
        // Without global, the return is true, so a perLine search goes on to the next line. With
        // onlyOne the return is false, which ends the whole search.
        if (!m_global || onlyOne)
            return !onlyOne;
        // After an empty match go on one unit further, as Match does.
        pos = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    return true;
}

void TraceRun::search(QStringView subject, const TraceRange &range) {
    if (!m_program.isValid() || !m_context || !m_data)
        return;
    const std::size_t size = std::size_t(subject.size());
    // Both bounds are clamped into the subject, and a negative startLimit means the subject's end.
    const std::size_t from = std::size_t(std::clamp<qsizetype>(range.from, 0, subject.size()));
    const std::size_t limit = range.startLimit < 0
                                  ? size
                                  : std::size_t(std::clamp<qsizetype>(range.startLimit, 0, subject.size()));
    if (!m_program.value().options.perLine) {
        searchPiece(subject, 0, from, limit, range.single);
        return;
    }
    // Each line alone, as Match searches with 逐行匹配: the lines that reach into [from, limit].
    qsizetype lineStart = lineStartAt(subject, qsizetype(from));
    while (std::size_t(lineStart) <= limit) {
        const qsizetype lineEnd = nextLineBreak(subject, lineStart);
        const QStringView line = subject.sliced(lineStart, lineEnd - lineStart);
        const std::size_t base = std::size_t(lineStart);
        // In the first line the start is from's offset within it; later lines start at 0.
        const std::size_t start = std::max(from, base) - base;
        // Each line's limit is the smaller of the overall limit and the line's end, taken relative
        // to the line.
        if (!searchPiece(line, base, start, std::min(limit, std::size_t(lineEnd)) - base, range.single))
            return;
        // A single search stops at the first line that gave a match.
        if (range.single && m_foundOne)
            return;
        if (lineEnd == subject.size())
            return;
        // Skips the break itself, whether it is one unit or two.
        lineStart = lineEnd + lineBreakLength(subject, lineEnd);
    }
}

} // namespace rw
