/*
 * Compiles a pattern value for tracing and maps PCRE2 item offsets back to ranges of the pattern
 * as the user wrote it. The constructor copies the value and reuses its compile's verdict. It then
 * translates the value with PatternTranslator and compiles the translation with automatic callouts
 * and with the start, auto-possess and dot-star-anchor optimisations off. Last it builds the
 * per-offset token-end table that tokenOf reads. TraceRun uses the code, tokenOf and
 * followsLookaround while it runs, and countSteps runs a TraceRun that records nothing.
 */
#include "TraceProgram.h"

#include "EngineTrace.h"
#include "TraceRun.h"

#include <algorithm>

namespace rw {

namespace {
using Kind = SyntaxNode::Kind;

// Per source offset, where the piece of the pattern that begins there ends: an atom, a group's opening or
// closing parenthesis, a quantifier's own text, a "|".
std::vector<qsizetype> tokenEnds(const SyntaxTree &tree, qsizetype length) {
    // -1 marks an offset where no token begins; the extra slot covers the pattern's end.
    std::vector<qsizetype> ends(std::size_t(length) + 1, -1);
    // The first end recorded for an offset is kept, so a node later in tree.nodes that begins at
    // the same offset does not replace it.
    const auto put = [&](qsizetype from, qsizetype to) {
        if (from >= 0 && from < length && ends[std::size_t(from)] < 0)
            ends[std::size_t(from)] = to;
    };
    for (const SyntaxNode &n : tree.nodes) {
        switch (n.kind) {
        case Kind::Group:
            // A capturing group's opening token is one unit; every other group kind's opening is
            // taken as three units.
            put(n.begin, n.begin + (n.groupKind == SyntaxNode::GroupKind::Capturing ? 1 : 3));
            put(n.end - 1, n.end);
            break;
        case Kind::Quantifier:
            // A quantifier's token runs from its operator to its end, so the atom it repeats keeps
            // its own token.
            put(n.opBegin, n.end);
            break;
        case Kind::Alternation:
            for (std::size_t i = 1; i < n.children.size(); ++i) {
                // Each branch after the first is preceded by its "|", one unit before the branch
                // begins.
                const qsizetype bar = tree.node(n.children[i]).begin - 1;
                put(bar, bar + 1);
            }
            break;
        case Kind::Sequence:
        case Kind::Range:
            break;
        case Kind::ClassEscape:
        case Kind::Literal:
            // Inside a class these are parts of the class, which is the token.
            put(n.begin, n.end);
            break;
        default:
            put(n.begin, n.end);
            break;
        }
    }
    return ends;
}
} // namespace

TraceProgram::TraceProgram(const PatternValue &value) : m_value(std::make_shared<const PatternValue>(value)) {
    const Pattern &compiled = m_value->compiled();
    if (!compiled.isValid()) {
        m_error = compiled.error();
        return;
    }
    m_translated = PatternTranslator::translate(m_value->tree, m_value->text, m_value->options);
    // PCRE2_USE_OFFSET_LIMIT is required for the offset limit TraceRun sets per search, and
    // PCRE2_AUTO_CALLOUT puts a callout before every item.
    const std::uint32_t flags = Pattern::compileOptions(m_value->options) | PCRE2_USE_OFFSET_LIMIT |
                                PCRE2_AUTO_CALLOUT | PCRE2_NO_START_OPTIMIZE | PCRE2_NO_AUTO_POSSESS |
                                PCRE2_NO_DOTSTAR_ANCHOR;
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code *compiledCode =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_translated.pattern.utf16()),
                      PCRE2_SIZE(m_translated.pattern.size()), flags, &code, &offset, nullptr);
    if (!compiledCode) {
        // Match compiled it; only memory can refuse it here.
        m_error = PatternError::at(m_value->text, m_translated.sourceOffset(qsizetype(offset)),
                                   QStringLiteral("内存不足，无法跟踪"));
        return;
    }
    // pcre2_code_free is the deleter, so the compiled code is freed once, when the last owner
    // goes.
    m_code = std::shared_ptr<pcre2_code>(compiledCode, pcre2_code_free);
    m_tokenEnd = tokenEnds(m_value->tree, m_value->text.size());
}

TraceToken TraceProgram::tokenOf(std::size_t at, std::size_t length) const {
    const qsizetype sourceLength = m_value->text.size();
    // An offset at or past the translated pattern's end, as at a Success step, maps to the empty
    // range at the end of the source.
    if (at >= std::size_t(m_translated.pattern.size()))
        return {sourceLength, sourceLength};
    const qsizetype from = m_translated.sourceOffset(qsizetype(at));
    // A zero length is treated as one unit, so the last unit is never before the first.
    const qsizetype last = m_translated.sourceOffset(qsizetype(at + std::max<std::size_t>(length, 1) - 1));
    const auto endOf = [&](qsizetype offset) {
        const qsizetype end = offset >= 0 && offset < sourceLength ? m_tokenEnd[std::size_t(offset)] : -1;
        return end >= 0 ? end : std::min(offset + 1, sourceLength);
    };
    // The range runs from the first unit's offset to the further of the two token ends. For
    // example, if the item maps from source 4 to 6 and the table gives ends 5 and 8, the result is
    // {4, 8}. A last offset before from adds nothing.
    return {from, std::max(endOf(from), last >= from ? endOf(last) : from)};
}

bool TraceProgram::followsLookaround(std::size_t at) const {
    const auto &ends = m_translated.lookaroundEnds;
    // binary_search needs lookaroundEnds in ascending order.
    return std::binary_search(ends.begin(), ends.end(), qsizetype(at));
}

std::uint64_t TraceProgram::countSteps(QStringView subject, std::uint64_t limit,
                                       const std::function<bool()> &keepGoing, const TraceRange &range) const {
    if (!isValid())
        return 0;
    // A null trace makes the run count steps without recording anything.
    TraceRun run(*this, nullptr, limit, keepGoing, nullptr);
    run.search(subject, range);
    return std::min(run.count(), limit);
}

} // namespace rw
