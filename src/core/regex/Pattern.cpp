#include "Pattern.h"

#include "CompileErrorReason.h"
#include "PatternTranslator.h"
#include "SyntaxTree.h"

#include <pcre2.h>

#include <atomic>

namespace rw {

namespace {
std::atomic<quint64> compiles{0};

// Walks a sequence for runs of plain characters that every match takes one after the other: the run goes
// on into a group that is a sequence itself; anything else ends it, but for a repeat that takes its one
// character at least once, which adds it and then ends the run.
void literalRuns(const SyntaxTree &tree, int index, QString &run, QString &longest) {
    const auto close = [&] {
        if (run.size() > longest.size())
            longest = run;
        run.clear();
    };
    for (int child : tree.node(index).children) {
        const SyntaxNode &n = tree.node(child);
        if (n.kind == SyntaxNode::Kind::Literal) {
            run += QChar(n.unit);
        } else if (n.kind == SyntaxNode::Kind::Group &&
                   (n.groupKind == SyntaxNode::GroupKind::Capturing ||
                    n.groupKind == SyntaxNode::GroupKind::NonCapturing) &&
                   tree.node(n.children.front()).kind == SyntaxNode::Kind::Sequence) {
            literalRuns(tree, n.children.front(), run, longest);
        } else if (n.kind == SyntaxNode::Kind::Quantifier && n.min >= 1 &&
                   tree.node(n.children.front()).kind == SyntaxNode::Kind::Literal) {
            run += QChar(tree.node(n.children.front()).unit);
            close();
        } else {
            close();
        }
    }
}

QString longestRequiredRun(const SyntaxTree &tree) {
    QString run;
    QString longest;
    if (tree.isValid() && tree.node(tree.root).kind == SyntaxNode::Kind::Sequence)
        literalRuns(tree, tree.root, run, longest);
    if (run.size() > longest.size())
        longest = run;
    return longest;
}
} // namespace

quint64 Pattern::compileCount() {
    return compiles.load(std::memory_order_relaxed);
}

std::uint32_t Pattern::compileOptions(const RegexOptions &options) {
    // The translator spells out ".", "^", "$", \v and the case variants beyond ASCII itself, so these
    // options only close the doors that a pattern could otherwise open (UTF, UCP, \C) and give
    // "[]", "[^]" and unset back references the component's meaning. (The offset limit that compile() adds
    // lets a search stop at the end of a stretch: see Matcher::findAll.)
    std::uint32_t flags = PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C |
                          PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY;
    if (options.ignoreCase)
        flags |= PCRE2_CASELESS;
    return flags;
}

Pattern Pattern::compile(const QString &componentPattern, const RegexOptions &options) {
    return compile(SyntaxTree::parse(componentPattern), componentPattern, options);
}

Pattern Pattern::compile(const SyntaxTree &tree, const QString &componentPattern,
                         const RegexOptions &options) {
    compiles.fetch_add(1, std::memory_order_relaxed);
    Pattern pattern;
    pattern.m_options = options;
    const PatternTranslator::Result translated =
        PatternTranslator::translate(tree, componentPattern, options);
    if (!translated.isValid()) {
        pattern.m_error = translated.error;
        return pattern;
    }
    const std::uint32_t flags = compileOptions(options) | PCRE2_USE_OFFSET_LIMIT;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.pattern.utf16()),
                      PCRE2_SIZE(translated.pattern.size()), flags, &errorCode, &errorOffset, nullptr);
    if (!code) {
        // PCRE2 counts in the translation; the user wrote the component pattern.
        pattern.m_error = PatternError::at(componentPattern, translated.sourceOffset(qsizetype(errorOffset)),
                                           compileErrorReason(errorCode));
        return pattern;
    }
    // Without JIT (unsupported platform, no executable memory) the interpreter runs the same code.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    // PCRE2 may count hidden groups and copies; the user sees the pattern's own groups.
    pattern.m_captures = translated.captureCount;
    pattern.m_groupCopies = translated.groupCopies;
    pattern.m_emptyIterationGroups = translated.emptyIterationGroups;
    pattern.m_requiredText = longestRequiredRun(tree);
    pattern.m_code =
        std::shared_ptr<void>(code, [](void *p) { pcre2_code_free(static_cast<pcre2_code *>(p)); });
    return pattern;
}

} // namespace rw
