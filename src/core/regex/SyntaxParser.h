#pragma once

#include "CompileErrorReason.h"
#include "SyntaxTree.h"

#include <utility>

namespace rw::syntax {

inline bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The reader behind SyntaxTree::parse: one pass over the pattern, from left to right, recursing per group.
// Its reading of escapes and classes is in SyntaxTreeEscapes.cpp, the rest in SyntaxTree.cpp.
class Parser final {
public:
    explicit Parser(QStringView in) : m_in(in) {}

    SyntaxTree run();

private:
    using Kind = SyntaxNode::Kind;

    // What the sequence last produced, which decides whether a quantifier may follow.
    enum class Last { Nothing, Assertion, Atom, Quantified };

    // Rejects the pattern for why, placed at offset `where` of the pattern as written; the first fault wins.
    void fail(const QString &why, qsizetype where) {
        if (!m_error.isError())
            m_error = PatternError::at(m_in, where, why);
    }

    static QString reason(int pcre2ErrorCode) { return compileErrorReason(pcre2ErrorCode); }

    // A reason followed by the piece of the pattern it is about, as the user wrote it.
    QString quoting(const QString &why, qsizetype from, qsizetype length) const {
        return why + u' ' + m_in.mid(from, length).toString();
    }

    char16_t at(qsizetype i) const { return i < m_in.size() ? m_in[i].unicode() : char16_t(0); }
    bool has(qsizetype i) const { return i < m_in.size(); }

    int add(Kind kind, qsizetype begin, qsizetype end) {
        SyntaxNode node;
        node.kind = kind;
        node.begin = begin;
        node.end = end;
        m_tree.nodes.push_back(std::move(node));
        return int(m_tree.nodes.size() - 1);
    }
    SyntaxNode &node(int index) { return m_tree.nodes[std::size_t(index)]; }

    int literalNode(qsizetype begin, char16_t unit) {
        const int n = add(Kind::Literal, begin, m_pos);
        node(n).unit = unit;
        return n;
    }

    // Sequences, groups and quantifiers.
    int disjunction(int depth);
    int sequence(int depth);
    qsizetype braceQuantifierLength();
    bool number(qsizetype &i, qint64 &value) const;
    int quantifier(int term, qsizetype length);
    int group(int depth);
    QString unsupportedGroup() const;
    qsizetype lengthThrough(qsizetype from, char16_t closer) const;

    // Escapes, in and out of classes, and classes.
    int hexDigits(int digits);
    char16_t octal(char16_t first);
    char16_t escapedUnit(char16_t e);
    int escape(bool &assertion);
    int numericEscape(qsizetype begin, char16_t e);
    int backReference(qsizetype begin, int group);
    int classAtom();
    int characterClass();

    QStringView m_in;
    qsizetype m_pos = 0;
    SyntaxTree m_tree;
    PatternError m_error;
    int m_groups = 0;
};

} // namespace rw::syntax
