// What the user reads of the analysis: the verdict, and a cheaper rewrite of an exponential pattern.
#include "core/regex/BacktrackCost.h"
#include "core/regex/Matcher.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace rw {

// The growth kind picks the text; only Unknown falls through to the second switch, where the
// reason picks it, and any reason other than a backreference or an invalid pattern gets the last
// text.
QString BacktrackCost::verdictText() const {
    switch (growth) {
    case Growth::Linear:
        return QStringLiteral("回溯复杂度: 线性");
    case Growth::Polynomial:
        return QStringLiteral("回溯复杂度: 多项式 n^%1").arg(degree);
    case Growth::Exponential:
        return QStringLiteral("回溯复杂度: 指数级");
    case Growth::Unknown:
        break;
    }
    switch (why) {
    case Unknown::BackReference:
        return QStringLiteral("回溯复杂度: 未知 (含反向引用)");
    case Unknown::Invalid:
        return QStringLiteral("回溯复杂度: 未知 (表达式无效)");
    default:
        return QStringLiteral("回溯复杂度: 未知 (表达式过大)");
    }
}

namespace {
// Whether both patterns give the same matches on text.
bool sameMatches(const Pattern &pa, const Pattern &pb, QStringView text) {
    // An invalid pattern counts as a mismatch, so a rewrite that does not compile is never
    // offered.
    if (!pa.isValid() || !pb.isValid())
        return false;
    MatchSet ma(pa.captureCount()), mb(pb.captureCount());
    if (Matcher(pa).findAll(text, ma) != MatchStatus::Ok || Matcher(pb).findAll(text, mb) != MatchStatus::Ok)
        return false;
    if (ma.size() != mb.size())
        return false;
    // Only each whole match's start and end are compared; capture groups may differ.
    for (qsizetype i = 0; i < ma.size(); ++i) {
        if (ma.start(i, 0) != mb.start(i, 0) || ma.end(i, 0) != mb.end(i, 0))
            return false;
    }
    return true;
}
} // namespace

RewriteHint RewriteHint::find(QStringView pattern, const RegexOptions &options, const BacktrackCost &cost) {
    // An empty hint, without parsing, when the growth is not exponential.
    if (cost.growth != BacktrackCost::Growth::Exponential)
        return {};
    return find(SyntaxTree::parse(pattern), pattern, options, cost);
}

RewriteHint RewriteHint::find(const SyntaxTree &tree, QStringView pattern, const RegexOptions &options,
                              const BacktrackCost &cost) {
    return find(tree, pattern, options, cost, nullptr);
}

RewriteHint RewriteHint::find(const PatternValue &value, const BacktrackCost &cost) {
    // The compiled pattern is passed only when it may be needed; otherwise nullptr lets the last
    // overload compile the original itself if a candidate gets that far.
    return find(value.tree, value.text, value.options, cost,
                cost.growth == BacktrackCost::Growth::Exponential && value.tree.isValid() ? &value.compiled()
                                                                                          : nullptr);
}

RewriteHint RewriteHint::find(const SyntaxTree &tree, QStringView pattern, const RegexOptions &options,
                              const BacktrackCost &cost, const Pattern *original) {
    if (cost.growth != BacktrackCost::Growth::Exponential || !tree.isValid())
        return {};
    using K = SyntaxNode::Kind;
    const auto text = [&](const SyntaxNode &n) { return pattern.mid(n.begin, n.end - n.begin).toString(); };
    // The one element inside a capturing or non-capturing group: a one-item sequence is looked
    // through, while a longer sequence, a lookahead or a non-group gives nullptr.
    const auto onlyChild = [&](const SyntaxNode &group) -> const SyntaxNode * {
        if (group.kind != K::Group || group.groupKind == SyntaxNode::GroupKind::LookAhead ||
            group.groupKind == SyntaxNode::GroupKind::NegativeLookAhead)
            return nullptr;
        const SyntaxNode &inner = tree.node(group.children.front());
        if (inner.kind == K::Sequence && inner.children.size() == 1)
            return &tree.node(inner.children.front());
        return inner.kind == K::Sequence ? nullptr : &inner;
    };
    // One backreference anywhere in the pattern makes every blamed quantifier be skipped.
    const bool referenced = std::any_of(tree.nodes.begin(), tree.nodes.end(),
                                        [](const SyntaxNode &n) { return n.kind == K::BackReference; });
    // Filled at most once, only when no compiled original was passed and a candidate reaches the
    // sample check.
    std::optional<Pattern> own; // the original compiled here, when no one gave it
    // Blamed quantifiers are tried in order, and the first rewrite that passes every check is
    // returned.
    for (int q : cost.blamed) {
        const SyntaxNode &outer = tree.node(q);
        if (outer.kind != K::Quantifier || outer.max != SyntaxNode::Unbounded || outer.lazy || referenced)
            continue;
        const SyntaxNode &group = tree.node(outer.children.front());
        const SyntaxNode *inner = onlyChild(group);
        QString replacement;
        if (inner && inner->kind == K::Quantifier && inner->max == SyntaxNode::Unbounded && !inner->lazy) {
            // (x+)+ -> x+, (x+)* and (x*)* -> x*: the outer loop adds only more ways to split the same text.
            const SyntaxNode &atom = tree.node(inner->children.front());
            // Both minimums at least one give (x+)+ -> x+; (x+)*, (x*)+ and (x*)* all give x*.
            const bool plus = outer.min >= 1 && inner->min >= 1;
            replacement = text(atom) + (plus ? QStringLiteral("+") : QStringLiteral("*"));
        } else if (group.kind == K::Group && outer.min == 0) {
            // (x+y?)* with y an optional separator -> (x+y)*x*: the separator, when there, ends a word.
            const SyntaxNode &seq = tree.node(group.children.front());
            // For "(\w+\s?)*" word is \w+, sep is \s? and open is "(", giving "(\w+\s)*\w*"; open
            // is the group's own opening text, so "(?:" stays "(?:".
            if (seq.kind == K::Sequence && seq.children.size() == 2) {
                const SyntaxNode &word = tree.node(seq.children[0]);
                const SyntaxNode &sep = tree.node(seq.children[1]);
                if (word.kind == K::Quantifier && word.min == 1 && word.max == SyntaxNode::Unbounded &&
                    !word.lazy && sep.kind == K::Quantifier && sep.min == 0 && sep.max == 1 && !sep.lazy) {
                    const QString x = text(tree.node(word.children.front()));
                    const QString y = text(tree.node(sep.children.front()));
                    const QString open = pattern.mid(group.begin, seq.begin - group.begin).toString();
                    replacement =
                        open + x + QStringLiteral("+") + y + QStringLiteral(")*") + x + QStringLiteral("*");
                }
            }
        }
        if (replacement.isEmpty())
            continue;
        // The replacement takes the place of the outer quantifier's whole source span, group and
        // operator included.
        const QString rewritten =
            pattern.left(outer.begin).toString() + replacement + pattern.mid(outer.end).toString();
        // Offered only when it is cheaper and matches what the pattern matches.
        const BacktrackCost after = BacktrackCost::analyse(rewritten, options);
        // Unknown is refused as well, so only a linear or polynomial rewrite goes on.
        if (after.growth == BacktrackCost::Growth::Exponential ||
            after.growth == BacktrackCost::Growth::Unknown)
            continue;
        // The witness at sizes 6 and 1 and the prefix with three pumps test the pattern's own hard
        // case; the fixed texts cover words, a single letter, the empty text, a newline and
        // digits.
        const QString samples[] = {cost.witness(6),
                                   cost.witness(1),
                                   cost.prefix + cost.pump.repeated(3),
                                   QStringLiteral("ab cd ef"),
                                   QStringLiteral("a"),
                                   QString(),
                                   QStringLiteral("aaa bbb\nccc ddd "),
                                   QStringLiteral("12 34 x")};
        if (!original) {
            own = Pattern::compile(tree, pattern.toString(), options);
            original = &*own;
        }
        // Compiled from text, so an invalid rewrite fails every sample and is skipped.
        const Pattern compiledRewrite = Pattern::compile(rewritten, options);
        if (!std::all_of(std::begin(samples), std::end(samples),
                         [&](const QString &s) { return sameMatches(*original, compiledRewrite, s); }))
            continue;
        // The message names the outer quantifier's source text and its replacement.
        return {rewritten,
                QStringLiteral("%1 可写作 %2, 匹配相同而不会指数级回溯").arg(text(outer), replacement)};
    }
    // No blamed quantifier had a rewrite that passed every check, so the hint is empty.
    return {};
}

} // namespace rw
