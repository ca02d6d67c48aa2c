/*
 * Builds, for a pattern, a tree of Chinese explanation items and the one-line text of each syntax
 * node. Every explain overload ends in explained(). It either returns one item at the fault's
 * place or walks the syntax tree with Explainer. Explainer::parts turns a Sequence into items,
 * merging runs of plain literals. Explainer::item starts from describe() and adds children and the
 * pattern's own text for alternations, groups, quantifiers and classes. Faults come from the parse
 * first; when the tree is valid they come from compiling it, so faults only PCRE2 finds are shown
 * too.
 */
#include "PatternExplanation.h"

namespace rw {

namespace {

using Kind = SyntaxNode::Kind;

// How a unit reads in a text: printable ones as they are, the control characters by their escape.
QString unitName(char16_t u) {
    // The named control units and the space get a word plus their escape, so they stay visible in
    // a tooltip where the bare unit would show nothing.
    switch (u) {
    case 0x0A:
        return QStringLiteral("换行符 \\n");
    case 0x0D:
        return QStringLiteral("回车符 \\r");
    case 0x09:
        return QStringLiteral("制表符 \\t");
    case 0x0C:
        return QStringLiteral("换页符 \\f");
    case 0x0B:
        return QStringLiteral("垂直制表符 \\v");
    case 0x08:
        return QStringLiteral("退格符 \\b");
    case 0x20:
        return QStringLiteral("空格");
    default:
        break;
    }
    // Other C0 controls, DEL, the C1 range and surrogates get their code in four hex digits,
    // upper-cased: unit 0x1B gives "U+001B".
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || QChar::isSurrogate(u))
        return QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
    return QString(QChar(u));
}

// The units that read correctly on their own: no space or control, no DEL, no C1 unit and no
// surrogate. Only these may be merged into a text run by parts().
bool isPlain(char16_t u) {
    return u > 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0) && !QChar::isSurrogate(u);
}

QString classEscapeText(char16_t letter) {
    // Any letter other than d, D, w, W or s falls to the default text.
    switch (letter) {
    case u'd':
        return QStringLiteral("数字 0-9 (仅 ASCII)");
    case u'D':
        return QStringLiteral("非数字 (0-9 以外的任意字符)");
    case u'w':
        return QStringLiteral("单词字符 A-Z a-z 0-9 _ (仅 ASCII)");
    case u'W':
        return QStringLiteral("非单词字符 (A-Z a-z 0-9 _ 以外的任意字符)");
    case u's':
        return QStringLiteral("空白字符 (空格 \\f \\n \\r \\t \\v, 仅 ASCII)");
    default:
        return QStringLiteral("非空白字符 (空格 \\f \\n \\r \\t \\v 以外的任意字符)");
    }
}

QString quantifierText(const SyntaxNode &n) {
    QString text;
    // Unbounded is checked first, so {0,} reads as "0 or more" and {1,} as "1 or more". {0,1} gets
    // the optional text; {3,3} gives one count; {2,5} gives "重复 2 到 5 次".
    if (n.max == SyntaxNode::Unbounded)
        text = QStringLiteral("重复 %1 次或更多次").arg(n.min);
    else if (n.min == 0 && n.max == 1)
        text = QStringLiteral("可有可无 (0 次或 1 次)");
    else if (n.min == n.max)
        text = QStringLiteral("重复 %1 次").arg(n.min);
    else
        text = QStringLiteral("重复 %1 到 %2 次").arg(n.min).arg(n.max);
    if (n.lazy)
        text += QStringLiteral(", 尽量少");
    return text;
}

// A text without its parenthesised note, to stand in front of a quantifier's text.
QString shortText(const QString &text) {
    // Cuts at the first " (": "数字 0-9 (仅 ASCII)" becomes "数字 0-9", and a text with no note stays
    // whole.
    const qsizetype note = text.indexOf(QStringLiteral(" ("));
    return note < 0 ? text : text.left(note);
}

// Holds references to the tree and the pattern text, so it must not outlive them; it lives only
// for one explained() call.
class Explainer final {
public:
    Explainer(const SyntaxTree &tree, const QString &pattern, const RegexOptions &options)
        : m_tree(tree), m_pattern(pattern), m_options(options) {}

    // The items of the node's parts; a Sequence's runs of plain literals become one item.
    std::vector<ExplanationItem> parts(int index) const {
        const SyntaxNode &n = m_tree.node(index);
        std::vector<ExplanationItem> items;
        if (n.kind != Kind::Sequence) {
            items.push_back(item(index));
            return items;
        }
        // From child i, j scans the longest run of plain literals. In "abc\d" the run "abc"
        // becomes one item covering a through c, and \d follows as its own item.
        for (std::size_t i = 0; i < n.children.size();) {
            std::size_t j = i;
            QString run;
            while (j < n.children.size()) {
                const SyntaxNode &c = m_tree.node(n.children[j]);
                if (c.kind != Kind::Literal || !isPlain(c.unit))
                    break;
                run += QChar(c.unit);
                ++j;
            }
            // A run of one literal goes through item() instead, keeping describe()'s "字符 x" text.
            if (j - i >= 2) {
                items.push_back({QStringLiteral("文字 %1").arg(run), m_tree.node(n.children[i]).begin,
                                 m_tree.node(n.children[j - 1]).end, {}});
                i = j;
                continue;
            }
            items.push_back(item(n.children[i]));
            ++i;
        }
        return items;
    }

    ExplanationItem item(int index) const {
        const SyntaxNode &n = m_tree.node(index);
        // describe()'s text is the default; the switch below replaces or extends it and adds the
        // children.
        ExplanationItem it{PatternExplanation::describe(m_tree, index, m_options), n.begin, n.end, {}};
        switch (n.kind) {
        case Kind::Alternation:
            for (std::size_t b = 0; b < n.children.size(); ++b) {
                const SyntaxNode &branch = m_tree.node(n.children[b]);
                ExplanationItem branchItem{QStringLiteral("分支 %1").arg(b + 1), branch.begin, branch.end,
                                           parts(n.children[b])};
                // An empty branch, as in "a|", has no source text to show, so it says that it
                // matches the empty string.
                if (branch.children.empty())
                    branchItem.text += QStringLiteral(" (空, 匹配空字符串)");
                else
                    branchItem.text += QStringLiteral(": ") + source(branch);
                it.children.push_back(std::move(branchItem));
            }
            it.text += QStringLiteral(": ") + source(n);
            break;
        case Kind::Group:
            // A group has exactly one child, its body, whose parts become the group's children;
            // the title replaces describe()'s text.
            it.children = parts(n.children.front());
            it.text = groupTitle(n) + QStringLiteral(": ") + source(n);
            break;
        case Kind::Quantifier: {
            const int repeated = n.children.front();
            const SyntaxNode &r = m_tree.node(repeated);
            // A quantifier over a childless token (a literal, dot, escape, anchor or back
            // reference) reads as one line. A class, even an empty one, and any group are shown as
            // a child item.
            if (r.children.empty() && r.kind != Kind::Class) {
                // A single token repeated reads as one part: "数字 0-9, 重复 4 次".
                it.text = shortText(PatternExplanation::describe(m_tree, repeated, m_options)) +
                          QStringLiteral(", ") + it.text;
            } else {
                it.text += QStringLiteral(": ") + source(n);
                it.children.push_back(item(repeated));
            }
            break;
        }
        case Kind::Class:
            for (int c : n.children)
                it.children.push_back(item(c));
            // An empty class adds no source text, since describe() already says what "[]" or "[^]"
            // does.
            if (!n.children.empty())
                it.text += QStringLiteral(": ") + source(n);
            break;
        default:
            break;
        }
        return it;
    }

private:
    // The slice [begin, end) of the pattern as the user wrote it.
    QString source(const SyntaxNode &n) const { return m_pattern.mid(n.begin, n.end - n.begin); }

    static QString groupTitle(const SyntaxNode &n) {
        switch (n.groupKind) {
        case SyntaxNode::GroupKind::Capturing:
            return QStringLiteral("捕获分组 %1").arg(n.number);
        case SyntaxNode::GroupKind::NonCapturing:
            return QStringLiteral("非捕获分组");
        case SyntaxNode::GroupKind::LookAhead:
            return QStringLiteral("正向预查 (后面必须是)");
        case SyntaxNode::GroupKind::NegativeLookAhead:
            return QStringLiteral("负向预查 (后面不能是)");
        }
        // Reached only for a groupKind outside the four listed.
        return QString();
    }

    const SyntaxTree &m_tree;
    const QString &m_pattern;
    RegexOptions m_options;
};

} // namespace

QString PatternExplanation::describe(const SyntaxTree &tree, int index, const RegexOptions &options) {
    const SyntaxNode &n = tree.node(index);
    switch (n.kind) {
    case Kind::Alternation:
        return QStringLiteral("多选一 (%1 个分支, 从左到右尝试)").arg(n.children.size());
    case Kind::Sequence:
        return n.children.empty() ? QStringLiteral("空 (匹配空字符串)") : QStringLiteral("依次匹配");
    case Kind::Group:
        switch (n.groupKind) {
        case SyntaxNode::GroupKind::Capturing:
            return QStringLiteral("第 %1 个捕获分组").arg(n.number);
        case SyntaxNode::GroupKind::NonCapturing:
            return QStringLiteral("非捕获分组 (只分组, 不捕获)");
        case SyntaxNode::GroupKind::LookAhead:
            return QStringLiteral("正向预查: 后面必须能匹配, 不占用字符");
        case SyntaxNode::GroupKind::NegativeLookAhead:
            return QStringLiteral("负向预查: 后面不能匹配, 不占用字符");
        }
        break;
    case Kind::Quantifier:
        return quantifierText(n);
    case Kind::Class:
        // "[^]" matches any unit including line breaks; "[]" never matches.
        if (n.children.empty())
            return n.negated ? QStringLiteral("任意字符 (包括换行符)")
                             : QStringLiteral("空字符集 (不匹配任何字符)");
        return n.negated ? QStringLiteral("以下字符以外的任意字符") : QStringLiteral("以下字符中的任意一个");
    case Kind::Range:
        return QStringLiteral("范围 %1 到 %2").arg(unitName(n.unit), unitName(n.last));
    case Kind::ClassEscape:
        return classEscapeText(n.unit);
    case Kind::Literal:
        return isPlain(n.unit) ? QStringLiteral("字符 %1").arg(QChar(n.unit)) : unitName(n.unit);
    case Kind::Dot:
        return QStringLiteral("除换行符 \\n 以外的任意字符 (包括 \\r)");
    case Kind::LineStart:
        // Only these two anchor texts depend on the options, which is why explain() reads no
        // option but multiline.
        return options.multiline ? QStringLiteral("行首 (文本开头, 或 \\n、\\r 之后)")
                                 : QStringLiteral("文本开头");
    case Kind::LineEnd:
        return options.multiline ? QStringLiteral("行尾 (文本末尾, 或 \\n、\\r 之前)")
                                 : QStringLiteral("文本末尾 (不匹配末尾换行符之前)");
    case Kind::WordBoundary:
        return QStringLiteral("单词边界 (按 ASCII 字母、数字和 _)");
    case Kind::NotWordBoundary:
        return QStringLiteral("非单词边界 (按 ASCII 字母、数字和 _)");
    case Kind::BackReference:
        return QStringLiteral("反向引用: 与第 %1 个捕获分组匹配到的文字相同").arg(n.number);
    }
    // Reached for a Group whose groupKind is none of the four, or a kind not listed.
    return QString();
}

PatternExplanation PatternExplanation::explain(const QString &pattern, const RegexOptions &options) {
    // Parses and then compiles as the tree overload does, so this also compiles.
    return explain(SyntaxTree::parse(pattern), pattern, options);
}

namespace {

// error: the parse's fault, or one only PCRE2 finds (a bound or a nesting too big).
PatternExplanation explained(const SyntaxTree &tree, const QString &pattern, const RegexOptions &options,
                             const PatternError &error) {
    PatternExplanation explanation;
    if (error.isError()) {
        explanation.valid = false;
        // The item ranges over the faulty character; the end is clamped, so an offset of 5 in a
        // 5-unit pattern gives the empty range [5, 5).
        explanation.items.push_back({QStringLiteral("正则创建失败: ") + error.text(), error.offset,
                                     std::min<qsizetype>(error.offset + 1, pattern.size()), {}});
        return explanation;
    }
    // Without a fault, the top-level items are the parts of the root.
    explanation.items = Explainer(tree, pattern, options).parts(tree.root);
    return explanation;
}

} // namespace

PatternExplanation PatternExplanation::explain(const SyntaxTree &tree, const QString &pattern,
                                               const RegexOptions &options) {
    // A parse fault wins; only a valid tree is compiled, and that compile runs anew on each call.
    return explained(tree, pattern, options,
                     tree.isValid() ? Pattern::compile(tree, pattern, options).error() : tree.error);
}

PatternExplanation PatternExplanation::explain(const PatternValue &value) {
    // Uses the value's own compile through its PatternCompiles, which compiles at most once per
    // set of options, so explaining the same value again does not recompile.
    return explained(value.tree, value.text, value.options,
                     value.tree.isValid() ? value.compiled().error() : value.tree.error);
}

} // namespace rw
