// The syntax tree's reading of escapes and character classes: \u, \x, \c, octal and control escapes,
// \d \w \s and their complements, \b as an assertion or (in a class) a backspace, back references told
// from octal by the groups opened so far, and the items and ranges of a class.
#include "SyntaxParser.h"

#include <pcre2.h>

namespace rw::syntax {

namespace {

constexpr char16_t Backspace = 0x08;
constexpr char16_t VerticalTab = 0x0B;

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isOctal(char16_t c) {
    return c >= u'0' && c <= u'7';
}

bool isClassEscapeLetter(char16_t c) {
    return c == u'd' || c == u'D' || c == u'w' || c == u'W' || c == u's' || c == u'S';
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

// Reads \uXXXX or \xhh digits at m_pos; -1 (and nothing consumed) unless exactly `digits` hex digits.
int Parser::hexDigits(int digits) {
    int value = 0;
    for (int k = 0; k < digits; ++k) {
        const int v = has(m_pos + k) ? hexValue(at(m_pos + k)) : -1;
        if (v < 0)
            return -1;
        value = value * 16 + v;
    }
    m_pos += digits;
    return value;
}

// An octal escape whose first digit is at m_pos - 1: up to three digits while the value stays
// below 0400, so "\400" is "\40" followed by "0".
char16_t Parser::octal(char16_t first) {
    int value = first - u'0';
    const int maxDigits = value <= 3 ? 3 : 2;
    for (int k = 1; k < maxDigits && has(m_pos) && isOctal(at(m_pos)); ++k) {
        value = value * 8 + (at(m_pos) - u'0');
        ++m_pos;
    }
    return char16_t(value);
}

// The unit of the escape letter e (just read) in both contexts: \u, \x, \c and the control letters
// resolve to their unit, anything else is the letter itself.
char16_t Parser::escapedUnit(char16_t e) {
    if (e == u'u' || e == u'x') {
        const int value = hexDigits(e == u'u' ? 4 : 2);
        return value < 0 ? e : char16_t(value);
    }
    if (e == u'c') {
        if (has(m_pos) && isAsciiLetter(at(m_pos))) {
            const char16_t unit = char16_t(at(m_pos) % 32);
            ++m_pos;
            return unit;
        }
        return u'c';
    }
    switch (e) {
    case u'f':
        return 0x0C;
    case u'n':
        return 0x0A;
    case u'r':
        return 0x0D;
    case u't':
        return 0x09;
    case u'v':
        return VerticalTab;
    default:
        return e;
    }
}

// An escape outside a class at m_pos; -1 after a fault. assertion tells \b and \B apart.
int Parser::escape(bool &assertion) {
    const qsizetype begin = m_pos;
    if (!has(m_pos + 1)) {
        fail(reason(PCRE2_ERROR_END_BACKSLASH), m_pos);
        return -1;
    }
    const char16_t e = at(m_pos + 1);
    m_pos += 2;
    if (e == u'b' || e == u'B') {
        assertion = true;
        return add(e == u'b' ? Kind::WordBoundary : Kind::NotWordBoundary, begin, m_pos);
    }
    if (isClassEscapeLetter(e)) {
        const int n = add(Kind::ClassEscape, begin, m_pos);
        node(n).unit = e;
        return n;
    }
    if (isDigit(e))
        return numericEscape(begin, e);
    const char16_t unit = escapedUnit(e);
    return literalNode(begin, unit);
}

// The digit e has been read; the group count before this point decides what it means.
int Parser::numericEscape(qsizetype begin, char16_t e) {
    const int n = e - u'0';
    if (n != 0) {
        if (has(m_pos) && isDigit(at(m_pos))) {
            const int nm = n * 10 + (at(m_pos) - u'0');
            if (nm <= m_groups) {
                ++m_pos;
                return backReference(begin, nm);
            }
        }
        if (n <= m_groups)
            return backReference(begin, n);
        if (!isOctal(e))
            return literalNode(begin, e);
    }
    const char16_t unit = octal(e);
    return literalNode(begin, unit);
}

int Parser::backReference(qsizetype begin, int group) {
    const int n = add(Kind::BackReference, begin, m_pos);
    node(n).number = group;
    return n;
}

// One item of a class at m_pos: a Literal or a ClassEscape node; -1 after a fault.
int Parser::classAtom() {
    const qsizetype begin = m_pos;
    if (at(m_pos) != u'\\') {
        ++m_pos;
        return literalNode(begin, at(begin));
    }
    if (!has(m_pos + 1)) {
        fail(reason(PCRE2_ERROR_END_BACKSLASH), m_pos);
        return -1;
    }
    const char16_t e = at(m_pos + 1);
    m_pos += 2;
    if (e == u'b')
        return literalNode(begin, Backspace);
    if (isClassEscapeLetter(e)) {
        const int n = add(Kind::ClassEscape, begin, m_pos);
        node(n).unit = e;
        return n;
    }
    if (isOctal(e)) {
        // No back references inside a class: digits are octal.
        const char16_t unit = octal(e);
        return literalNode(begin, unit);
    }
    const char16_t unit = escapedUnit(e);
    return literalNode(begin, unit);
}

int Parser::characterClass() {
    const int self = add(Kind::Class, m_pos, m_pos);
    ++m_pos;
    const bool negated = at(m_pos) == u'^' && has(m_pos);
    if (negated)
        ++m_pos;
    node(self).negated = negated;
    // "[]" never matches and "[^]" matches any unit: a "]" first closes the class.
    std::vector<int> items;
    for (;;) {
        if (!has(m_pos)) {
            fail(reason(PCRE2_ERROR_MISSING_SQUARE_BRACKET), m_in.size());
            return self;
        }
        if (at(m_pos) == u']') {
            ++m_pos;
            break;
        }
        const qsizetype firstAt = m_pos;
        const int first = classAtom();
        if (first < 0)
            return self;
        items.push_back(first);
        if (node(first).kind == Kind::ClassEscape)
            continue; // a hyphen after it is a literal "-", as browsers read it too
        if (at(m_pos) != u'-' || !has(m_pos + 1) || at(m_pos + 1) == u']')
            continue;
        ++m_pos;
        const int last = classAtom();
        if (last < 0)
            return self;
        if (node(last).kind == Kind::ClassEscape) {
            fail(quoting(QStringLiteral("字符范围的终点不能是字符类"), firstAt, m_pos - firstAt), firstAt);
            return self;
        }
        const char16_t from = node(first).unit;
        const char16_t to = node(last).unit;
        if (to < from) {
            fail(quoting(reason(PCRE2_ERROR_CLASS_RANGE_ORDER), firstAt, m_pos - firstAt), firstAt);
            return self;
        }
        // The two ends become one Range node in the first end's slot; the last end's node, the
        // latest added, goes.
        m_tree.nodes.pop_back();
        SyntaxNode &range = node(first);
        range.kind = Kind::Range;
        range.end = m_pos;
        range.last = to;
    }
    node(self).children = std::move(items);
    node(self).end = m_pos;
    return self;
}

} // namespace rw::syntax
