// The trace's sentences: why an attempt failed, in the user's words.
#include "EngineTrace.h"

#include "core/regex/SyntaxTree.h"

namespace rw {

namespace {
using Kind = SyntaxNode::Kind;

// One unit as the sentence shows it: in quotes, with breaks and control characters as escapes.
QString quotedUnit(QChar c) {
    // Line feed, carriage return and tab get their usual backslash escapes; every other unit falls
    // through to the checks below.
    switch (c.unicode()) {
    case u'\n':
        return QStringLiteral("'\\n'");
    case u'\r':
        return QStringLiteral("'\\r'");
    case u'\t':
        return QStringLiteral("'\\t'");
    default:
        break;
    }
    // Units below 0x20, and DEL, are shown as two lowercase hex digits: unit 0x1B becomes '\x1b'.
    // Every other unit is quoted as it stands.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return QStringLiteral("'\\x%1'").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    return QStringLiteral("'%1'").arg(c);
}

// What the node needs of the text where it is tried.
QString needs(const SyntaxTree &tree, const SyntaxNode &n, QStringView pattern, const RegexOptions &options) {
    // Gives the node's own source text, taken from its [begin, end) range in the pattern. It is
    // used where a kind has no fixed wording.
    const auto written = [&](const SyntaxNode &x) { return pattern.mid(x.begin, x.end - x.begin).toString(); };
    switch (n.kind) {
    case Kind::Literal:
        return QStringLiteral("需要 %1").arg(quotedUnit(QChar(n.unit)));
    case Kind::ClassEscape:
        // Only d, D, w, W and s have their own wording. Any other letter takes the default
        // non-whitespace sentence, so a new class escape needs its own case here.
        switch (n.unit) {
        case u'd':
            return QStringLiteral("需要数字");
        case u'D':
            return QStringLiteral("需要数字以外的字符");
        case u'w':
            return QStringLiteral("需要单词字符 (字母、数字或下划线)");
        case u'W':
            return QStringLiteral("需要单词字符以外的字符");
        case u's':
            return QStringLiteral("需要空白字符");
        default:
            return QStringLiteral("需要空白以外的字符");
        }
    case Kind::Class:
        return QStringLiteral("需要 %1 所含的字符").arg(written(n));
    case Kind::Dot:
        return QStringLiteral("需要换行符以外的字符");
    // With multiline set, ^ and $ are worded as line start and line end; otherwise as the start
    // and end of the text.
    case Kind::LineStart:
        return options.multiline ? QStringLiteral("需要行首") : QStringLiteral("需要文本开头");
    case Kind::LineEnd:
        return options.multiline ? QStringLiteral("需要行尾") : QStringLiteral("需要文本结尾");
    case Kind::WordBoundary:
        return QStringLiteral("需要单词边界");
    case Kind::NotWordBoundary:
        return QStringLiteral("需要不在单词边界");
    case Kind::BackReference:
        return QStringLiteral("需要与第 %1 组相同的文本").arg(n.number);
    case Kind::Quantifier:
        // A quantifier needs what its operand needs, so this recurses into its first child. That
        // relies on every Quantifier node having at least one child.
        return needs(tree, tree.node(n.children.front()), pattern, options);
    case Kind::Group:
        // For a lookahead, only the inner node's text is quoted. Every other group falls to the
        // generic wording, which quotes the group's whole written range.
        if (n.groupKind == SyntaxNode::GroupKind::LookAhead)
            return QStringLiteral("需要后面是 %1").arg(written(tree.node(n.children.front())));
        if (n.groupKind == SyntaxNode::GroupKind::NegativeLookAhead)
            return QStringLiteral("需要后面不是 %1").arg(written(tree.node(n.children.front())));
        return QStringLiteral("需要匹配 %1").arg(written(n));
    default:
        return QStringLiteral("需要匹配 %1").arg(written(n));
    }
}

// The node the token was read from: the one whose range it is, else the innermost one it begins.
const SyntaxNode *nodeOf(const SyntaxTree &tree, const TraceToken &token) {
    const SyntaxNode *best = nullptr;
    for (const SyntaxNode &n : tree.nodes) {
        // Sequence, Alternation and Range nodes are never chosen, so a token covering a whole
        // sequence resolves to a node inside it, or to none.
        if (n.kind == Kind::Sequence || n.kind == Kind::Alternation || n.kind == Kind::Range)
            continue;
        const bool exact = n.begin == token.from && n.end == token.to;
        // A quantifier's token may cover only its operator. In "a+", the token from 1 to 2 is the
        // "+", and it matches the Quantifier node through opBegin.
        const bool quantifierText = n.kind == Kind::Quantifier && n.opBegin == token.from && n.end == token.to;
        if (exact || quantifierText)
            return &n;
        // Without an exact hit, the shortest node that starts at the token's start wins. A node
        // with an empty range is never picked here.
        if (n.begin == token.from && n.end > token.from && (!best || n.end - n.begin < best->end - best->begin))
            best = &n;
    }
    // Null when no node starts at token.from; failureText then quotes the token's own text in the
    // generic wording.
    return best;
}
} // namespace

QString EngineTrace::failureText(std::uint64_t step, const std::function<qsizetype(qsizetype)> &positionOf) const {
    // Only a Failure step inside the trace, with a parsed value, gets a sentence; anything else
    // yields an empty string.
    if (step >= size() || kind(step) != TraceStepKind::Failure || !m_value)
        return {};
    // Positions are shown 1-based after mapping through positionOf, when one is given. Engine
    // offset 4 with no map is shown as 5.
    const auto shown = [&](qsizetype offset) { return (positionOf ? positionOf(offset) : offset) + 1; };
    const qsizetype start = attemptStart(step);
    const qsizetype at = this->at(step);
    const TraceToken t = token(step);
    const QString written = m_pattern.mid(t.from, t.to - t.from);
    const SyntaxNode *node = nodeOf(m_value->tree, t);
    const QString need = node ? needs(m_value->tree, *node, m_pattern, m_options)
                              : QStringLiteral("需要匹配 %1").arg(written);
    QString actual;
    // In per-line mode, a CR or LF at the failing place is called the line end rather than quoted
    // as an escape.
    const bool lineEnd = m_options.perLine && at < m_subject.size() &&
                         (m_subject[at] == u'\n' || m_subject[at] == u'\r');
    // A failure at or past the subject's length is worded as the end of the text.
    if (at >= m_subject.size())
        actual = QStringLiteral("文本结尾");
    else if (lineEnd)
        actual = QStringLiteral("行尾");
    else
        actual = quotedUnit(m_subject[at]);
    return QStringLiteral("从第 %1 个字符开始的尝试在第 %2 个字符处失败：`%3` %4，实际是 %5")
        .arg(shown(start))
        .arg(shown(at))
        .arg(written, need, actual);
}

} // namespace rw
