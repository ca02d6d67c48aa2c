#pragma once

#include "SyntaxTree.h"

#include <QString>
#include <QStringView>

namespace rw {

// The walk over a syntax tree that writes it out as another regex language: the translator to PCRE2 and
// the converter to other languages both build on it. write() dispatches each node to the hook of its kind;
// the defaults write what every target reads the same way.
class TreeEmitter {
public:
    virtual ~TreeEmitter() = default;

protected:
    TreeEmitter(const SyntaxTree &tree, QStringView in) : m_tree(tree), m_in(in) {}

    void write(int index);

    // Alternatives joined by "|"; afterBar runs after each "|" is written.
    virtual void alternation(const SyntaxNode &n);
    virtual void afterBar(const SyntaxNode &next) { Q_UNUSED(next) }
    virtual void sequence(const SyntaxNode &n);
    virtual void group(const SyntaxNode &n) = 0;
    virtual void quantifier(const SyntaxNode &n) = 0;
    // The nodes that match a unit or a place; afterAtom runs after each.
    virtual void characterClass(const SyntaxNode &n) = 0;
    virtual void classEscape(const SyntaxNode &n) = 0;
    virtual void literal(const SyntaxNode &n) = 0;
    virtual void dot(const SyntaxNode &n) = 0;
    virtual void lineStart(const SyntaxNode &n) = 0;
    virtual void lineEnd(const SyntaxNode &n) = 0;
    virtual void wordBoundary(const SyntaxNode &n) = 0;
    virtual void backReference(const SyntaxNode &n) = 0;
    virtual void afterAtom(const SyntaxNode &n) { Q_UNUSED(n) }

    // "(", "(?:", "(?=" or "(?!" for the group's kind.
    static QString groupOpening(SyntaxNode::GroupKind kind);
    // A repeat's operator: "*", "+", "?", "{n}", "{n,}" or "{n,m}", then "?" when lazy.
    static QString quantifierText(int min, int max, bool lazy);
    // Whether n is "[]", which matches nothing.
    static bool isEmptyClass(const SyntaxNode &n) {
        return n.kind == SyntaxNode::Kind::Class && !n.negated && n.children.empty();
    }

    // Ours: "." is any unit but "\n"; in multi-line mode "^" and "$" stand after and before every "\n"
    // and every "\r" on its own, which no target's multi-line mode says exactly.
    static QString anyButNewline() { return QStringLiteral("[^\\n]"); }
    static QString multilineStart() { return QStringLiteral("(?<![^\\n\\r])"); }
    static QString multilineEnd() { return QStringLiteral("(?![^\\n\\r])"); }
    static QString emptyGroup() { return QStringLiteral("(?:)"); }
    // What a backslash makes literal outside a class.
    static bool isMetacharacter(char32_t c);

    const SyntaxTree &m_tree;
    QStringView m_in;
    QString m_out;
};

} // namespace rw
