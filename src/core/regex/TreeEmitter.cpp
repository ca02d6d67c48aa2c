/*
 * Writes a syntax tree back out as regex text in m_out: write() looks up a node of m_tree by index
 * and hands it to the hook for its kind, and alternation and sequence recurse through write() for
 * each child. Only atom and assertion kinds go on to afterAtom. The static helpers give subclasses
 * shared spellings for group openings, repeat operators and the characters a backslash escapes.
 */
#include "TreeEmitter.h"

namespace rw {

void TreeEmitter::write(int index) {
    const SyntaxNode &n = m_tree.node(index);
    // Alternation, sequence, group, quantifier and range return at once, so afterAtom runs only
    // for the kinds that break out.
    switch (n.kind) {
    case SyntaxNode::Kind::Alternation:
        alternation(n);
        return;
    case SyntaxNode::Kind::Sequence:
        sequence(n);
        return;
    case SyntaxNode::Kind::Group:
        group(n);
        return;
    case SyntaxNode::Kind::Quantifier:
        quantifier(n);
        return;
    case SyntaxNode::Kind::Range: // only inside a class, which writes it
        return;
    case SyntaxNode::Kind::Class:
        characterClass(n);
        break;
    case SyntaxNode::Kind::ClassEscape:
        classEscape(n);
        break;
    case SyntaxNode::Kind::Literal:
        literal(n);
        break;
    case SyntaxNode::Kind::Dot:
        dot(n);
        break;
    case SyntaxNode::Kind::LineStart:
        lineStart(n);
        break;
    case SyntaxNode::Kind::LineEnd:
        lineEnd(n);
        break;
    case SyntaxNode::Kind::WordBoundary:
    case SyntaxNode::Kind::NotWordBoundary:
        wordBoundary(n);
        break;
    case SyntaxNode::Kind::BackReference:
        backReference(n);
        break;
    }
    // For "ab" this runs after 'a' and after 'b', never for the sequence holding them.
    afterAtom(n);
}

void TreeEmitter::alternation(const SyntaxNode &n) {
    for (std::size_t i = 0; i < n.children.size(); ++i) {
        if (i > 0) {
            m_out += u'|';
            // afterBar sees the next alternative before it is written, so a subclass can put text
            // between the bar and it.
            afterBar(m_tree.node(n.children[i]));
        }
        write(n.children[i]);
    }
}

void TreeEmitter::sequence(const SyntaxNode &n) {
    for (int c : n.children)
        write(c);
}

QString TreeEmitter::groupOpening(SyntaxNode::GroupKind kind) {
    switch (kind) {
    case SyntaxNode::GroupKind::Capturing:
        return QStringLiteral("(");
    case SyntaxNode::GroupKind::NonCapturing:
        return QStringLiteral("(?:");
    case SyntaxNode::GroupKind::LookAhead:
        return QStringLiteral("(?=");
    case SyntaxNode::GroupKind::NegativeLookAhead:
        return QStringLiteral("(?!");
    }
    return {};
}

QString TreeEmitter::quantifierText(int min, int max, bool lazy) {
    QString op;
    // Shorthands are tried first: {0,} gives "*", {1,} "+", {0,1} "?"; min 2, max 5 gives "{2,5}",
    // and min 3, max 3 gives "{3}".
    if (min == 0 && max == SyntaxNode::Unbounded)
        op = QStringLiteral("*");
    else if (min == 1 && max == SyntaxNode::Unbounded)
        op = QStringLiteral("+");
    else if (min == 0 && max == 1)
        op = QStringLiteral("?");
    else if (max == SyntaxNode::Unbounded)
        op = QStringLiteral("{%1,}").arg(min);
    else if (min == max)
        op = QStringLiteral("{%1}").arg(min);
    else
        op = QStringLiteral("{%1,%2}").arg(min).arg(max);
    if (lazy)
        op += u'?';
    return op;
}

bool TreeEmitter::isMetacharacter(char32_t c) {
    // The c < 0x80 test keeps every unit past ASCII out of the QChar conversion, so only these
    // fourteen characters count.
    return c < 0x80 && QStringView(u"\\^$.|?*+()[]{}").contains(QChar(c));
}

} // namespace rw
