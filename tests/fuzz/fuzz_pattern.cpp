// One parse of a pattern read by everything that reads a tree: the translation to PCRE2, the conversion to
// every target (the C target's pattern compiled by the 8-bit PCRE2 as its snippet does), the explanation
// and the backtracking analysis, each consistent with the parse; the engine's trace of the pattern over a
// small subject ends as the real search does. Input: one byte of options, the pattern,
// a zero byte, the replacement. Bits of the options byte: 1 ignore case, 2 multiline, 4 global, 8 the
// pattern as raw UTF-16, 16 line by line, 32 convert with the replacement.

#include "FuzzInput.h"

#include "core/convert/TargetDialect.h"
#include "core/convert/PatternConverter.h"
#include "core/regex/BacktrackCost.h"
#include "core/regex/PatternExplanation.h"
#include "core/regex/PatternTranslator.h"
#include "core/regex/SyntaxTree.h"
#include "core/trace/EngineTrace.h"

#include <QByteArray>

#include <algorithm>
#include <optional>

// rw_core sets the 16-bit width; the 8-bit functions are declared all the same.
#include <pcre2.h>

using namespace rwfuzz;

namespace {

// Room for deep nesting and long alternations; each input is parsed once and compiled a few times.
constexpr qsizetype MaxPattern = 1024;
constexpr qsizetype MaxReplacement = 64;

// PCRE2's own limits (pcre2limits): a pattern our engine takes may still pass one of them once converted.
bool isDocumentedLimit(int code) {
    switch (code) {
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_HEAP_FAILED:
    case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
    case PCRE2_ERROR_LOOKBEHIND_TOO_LONG:
    case PCRE2_ERROR_TOO_MANY_CAPTURES:
        return true;
    default:
        return false;
    }
}

// The C snippet's pcre2_compile, with the flags it names. A pattern that does not compile is a fault of
// the conversion unless the conversion warned of a difference or PCRE2 reached one of its limits.
void checkCompilesAsC(const rw::ConvertedPattern &c) {
    uint32_t options = 0;
    for (const QString &f : c.flags) {
        if (f == QStringLiteral("PCRE2_UTF"))
            options |= PCRE2_UTF;
        else if (f == QStringLiteral("PCRE2_ALLOW_EMPTY_CLASS"))
            options |= PCRE2_ALLOW_EMPTY_CLASS;
        else if (f == QStringLiteral("PCRE2_MATCH_UNSET_BACKREF"))
            options |= PCRE2_MATCH_UNSET_BACKREF;
        else if (f == QStringLiteral("PCRE2_CASELESS"))
            options |= PCRE2_CASELESS;
        else
            RW_FUZZ_CHECK(!"a flag the C program would not know");
    }
    const QByteArray pattern = c.pattern.toUtf8();
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code_8 *re = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(pattern.constData()), pattern.size(), options,
                                       &code, &offset, nullptr);
    if (re) {
        uint32_t groups = 0;
        pcre2_pattern_info_8(re, PCRE2_INFO_CAPTURECOUNT, &groups);
        // The snippet prints groups 1 to captureCount: each must be one of the compiled pattern's.
        RW_FUZZ_CHECK(groups >= uint32_t(c.captureCount));
        pcre2_code_free_8(re);
        return;
    }
    if (!c.warnings.empty() || isDocumentedLimit(code))
        return;
    PCRE2_UCHAR8 message[256];
    pcre2_get_error_message_8(code, message, sizeof message);
    std::fprintf(stderr, "PCRE2 (8-bit) rejects the C conversion %s at byte %zu: %s\n", pattern.constData(),
                 std::size_t(offset), reinterpret_cast<const char *>(message));
    RW_FUZZ_CHECK(!"the C conversion of a valid pattern does not compile");
}

void checkConversion(const rw::ConvertedPattern &c, const rw::SyntaxTree &tree, const QString &pattern,
                     bool valid, bool withReplacement) {
    RW_FUZZ_CHECK(c.isValid() == valid);
    if (!valid) {
        RW_FUZZ_CHECK(c.error.offset >= 0 && c.error.offset <= pattern.size());
        return;
    }
    RW_FUZZ_CHECK(c.captureCount == tree.captureCount);
    RW_FUZZ_CHECK(c.hasReplacement == withReplacement);
    for (const rw::ConvertWarning &w : c.warnings) {
        // A warning of the replacement has no place in the pattern.
        const bool ofReplacement = w.from == -1 && w.to == -1;
        RW_FUZZ_CHECK(ofReplacement || (0 <= w.from && w.from <= w.to && w.to <= pattern.size()));
        RW_FUZZ_CHECK(!ofReplacement || withReplacement);
        RW_FUZZ_CHECK(!w.text.isEmpty());
    }
    for (const rw::ReplacementPiece &p : c.replacementPieces)
        RW_FUZZ_CHECK(p.group >= 0 && p.group <= tree.captureCount);
    // A UTF-8 target has no lone surrogate to read: one left in its pattern would be written as U+FFFD.
    if (c.target == rw::ConvertTarget::Go || c.target == rw::ConvertTarget::Php ||
        c.target == rw::ConvertTarget::Pcre2)
        RW_FUZZ_CHECK(c.pattern.isValidUtf16());
    if (c.target == rw::ConvertTarget::Pcre2)
        checkCompilesAsC(c);
}

void checkItems(const std::vector<rw::ExplanationItem> &items, qsizetype begin, qsizetype end) {
    for (const rw::ExplanationItem &item : items) {
        RW_FUZZ_CHECK(begin <= item.begin && item.begin <= item.end && item.end <= end);
        RW_FUZZ_CHECK(!item.text.isEmpty());
        checkItems(item.children, item.begin, item.end);
    }
}

void checkCost(const rw::BacktrackCost &cost, const rw::SyntaxTree &tree) {
    using Growth = rw::BacktrackCost::Growth;
    using Unknown = rw::BacktrackCost::Unknown;
    if (!tree.isValid()) {
        RW_FUZZ_CHECK(cost.growth == Growth::Unknown && cost.why == Unknown::Invalid);
        return;
    }
    RW_FUZZ_CHECK((cost.growth == Growth::Unknown) == (cost.why != Unknown::None));
    RW_FUZZ_CHECK(cost.why != Unknown::Invalid);
    if (cost.growth == Growth::Exponential || cost.growth == Growth::Polynomial) {
        RW_FUZZ_CHECK(!cost.pump.isEmpty());
        RW_FUZZ_CHECK(!cost.blamed.empty());
    }
    if (cost.growth == Growth::Polynomial)
        RW_FUZZ_CHECK(cost.degree >= 2);
    for (std::size_t i = 0; i < cost.blamed.size(); ++i) {
        const int index = cost.blamed[i];
        RW_FUZZ_CHECK(index >= 0 && std::size_t(index) < tree.nodes.size());
        RW_FUZZ_CHECK(tree.node(index).kind == rw::SyntaxNode::Kind::Quantifier);
        // In pattern order, each once.
        if (i > 0)
            RW_FUZZ_CHECK(tree.node(cost.blamed[i - 1]).begin <= tree.node(index).begin &&
                          cost.blamed[i - 1] != index);
    }
}

// The trace: every step within the pattern and the subject, captures well formed, failures worded, and a
// trace that ran to its end ends as the real search does.
void checkTrace(const QString &pattern, const rw::RegexOptions &options, bool valid) {
    const QString subject = QStringLiteral("aAb1 _\r\nx\u00e9\u00c9-\n\rzz9");
    const auto value = rw::PatternValue::of(pattern, options);
    const auto trace = rw::EngineTrace::record(*value, subject, {}, 20'000);
    RW_FUZZ_CHECK(trace->isValid() == value->compiled().isValid());
    RW_FUZZ_CHECK(!trace->isValid() || valid);
    for (std::uint64_t s = 0; s < trace->size(); s += 1 + trace->size() / 64) {
        const rw::TraceToken t = trace->token(s);
        RW_FUZZ_CHECK(0 <= t.from && t.from <= t.to && t.to <= pattern.size());
        RW_FUZZ_CHECK(0 <= trace->at(s) && trace->at(s) <= subject.size());
        const std::vector<qsizetype> captures = trace->captures(s);
        for (std::size_t g = 0; g < captures.size(); g += 2)
            RW_FUZZ_CHECK(captures[g] == -1 ? captures[g + 1] == -1
                                            : 0 <= captures[g] && captures[g] <= subject.size() &&
                                                  0 <= captures[g + 1] && captures[g + 1] <= subject.size());
        if (trace->kind(s) == rw::TraceStepKind::Failure)
            RW_FUZZ_CHECK(!trace->failureText(s).isEmpty());
    }
    RW_FUZZ_CHECK(trace->agreesWithMatch());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    rw::RegexOptions options{bool(flags & 1), bool(flags & 2), bool(flags & 4)};
    options.perLine = flags & 16;
    const QString pattern = input.text(flags & 8);
    std::optional<QString> replacement;
    if (flags & 32)
        replacement = input.text();
    if (pattern.size() > MaxPattern || (replacement && replacement->size() > MaxReplacement))
        return -1;

    const rw::SyntaxTree tree = rw::SyntaxTree::parse(pattern);
    RW_FUZZ_CHECK(tree.isValid() == (tree.root >= 0));
    if (!tree.isValid())
        RW_FUZZ_CHECK(tree.error.offset >= 0 && tree.error.offset <= pattern.size());

    const rw::PatternTranslator::Result translated = rw::PatternTranslator::translate(tree, pattern, options);
    if (!tree.isValid())
        RW_FUZZ_CHECK(!translated.isValid());
    if (translated.isValid()) {
        RW_FUZZ_CHECK(translated.captureCount == tree.captureCount);
        const qsizetype end = translated.pattern.size();
        for (qsizetype at : {qsizetype(0), end / 2, end})
            RW_FUZZ_CHECK(0 <= translated.sourceOffset(at) && translated.sourceOffset(at) <= pattern.size());
    }

    // The engine's verdict (its compile also finds what only PCRE2 rejects) is every reader's.
    const rw::PatternExplanation explanation = rw::PatternExplanation::explain(tree, pattern, options);
    const bool valid = explanation.valid;
    if (!tree.isValid() || !translated.isValid())
        RW_FUZZ_CHECK(!valid);
    if (!valid)
        RW_FUZZ_CHECK(explanation.items.size() == 1);
    checkItems(explanation.items, 0, pattern.size());

    // One compile for every target, as the pattern value gives the code page.
    rw::RegexOptions whole = options;
    whole.perLine = false;
    const rw::Pattern compiled = rw::Pattern::compile(tree, pattern, whole);
    for (const rw::TargetDialect &info : rw::convertTargets()) {
        const rw::ConvertedPattern converted =
            rw::PatternConverter::convert(tree, pattern, compiled, info.target, replacement);
        RW_FUZZ_CHECK(converted.target == info.target);
        checkConversion(converted, tree, pattern, valid, replacement.has_value());
    }

    checkCost(rw::BacktrackCost::analyse(tree, options), tree);
    checkTrace(pattern, options, valid);
    return 0;
}
