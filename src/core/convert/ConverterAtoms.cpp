/*
 * Writes the atoms of a pattern in the target's syntax: literals, the dot, line anchors, word
 * boundaries, class escapes and bracket classes. Output goes through append, so a back reference
 * written just before is closed off ahead of a digit. Every set of units passes through classText.
 * For a code-point target it drops the surrogate block. When the target folds ſ or the Kelvin sign
 * it adds the other case of ASCII letters inside a "(?-i:...)" guard. It falls back to charText
 * for a lone unit, and to neverText or anyText for an empty set. charText chooses, for each
 * character, between the bare character, a backslash escape, a control escape, \xHH, and the
 * target's escapeCode.
 */
#include "Converter.h"

#include "StringLiteral.h"

#include "core/regex/CaseFolding.h"

#include <algorithm>

namespace rw::conversion {

QString Converter::neverText() const {
    // Without lookahead "(?!)" cannot be written; a negated class of the whole range 0 to 10FFFF
    // matches no character either.
    if (!m_traits.lookahead)
        return QStringLiteral("[^\\x00-\\x{10FFFF}]");
    return QStringLiteral("(?!)");
}

QString Converter::charText(char32_t c, bool inClass) const {
    // ASCII digits and letters never need an escape, inside a class or out.
    if ((c >= U'0' && c <= U'9') || isAsciiLetter(c))
        return QString(QChar(c));
    if (c >= 0x20 && c < 0x7F) {
        static const QString inside = QStringLiteral("\\]^-[");
        const QChar q(c);
        const bool special = inClass ? (inside.contains(q) || (m_traits.escapeAmpersandInClass && c == U'&'))
                                     : isMetacharacter(c);
        if (special || (c == U'/' && m_traits.escapeSlash))
            return QString(QChar(u'\\')) + q;
        return QString(q);
    }
    switch (c) {
    case U'\t':
        return QStringLiteral("\\t");
    case U'\n':
        return QStringLiteral("\\n");
    case U'\r':
        return QStringLiteral("\\r");
    case U'\f':
        return QStringLiteral("\\f");
    default:
        break;
    }
    // The other ASCII controls get two uppercase hex digits after a lowercase x: 0x1B gives
    // "\x1B".
    if (c < 0x80)
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QChar(u'0')).toUpper().replace(u'X', u'x');
    // Non-ASCII characters that isPlainCharacter accepts go out as they are; surrogates and the
    // rest use the target's own escape.
    if (!isSurrogate(c) && isPlainCharacter(c))
        return QString::fromUcs4(&c, 1);
    return m_traits.escapeCode(c);
}

void Converter::literal(const SyntaxNode &n) {
    const char16_t u = n.unit;
    if (m_traits.codePoints && QChar::isSurrogate(u)) {
        // A lone surrogate: a UTF-8 target has no such character; the others match it only where the
        // text has one on its own, never half of a pair.
        astralWarning(n);
        // A UTF-8 target's text can never hold a lone surrogate, so nothing the target could match
        // stands in.
        if (m_traits.utf8Only) {
            append(neverText());
            return;
        }
    }
    // Under ignoreCase, a unit with CaseFolding variants becomes a class of itself and those
    // variants, so the target's folding is not relied on.
    if (m_options.ignoreCase) {
        const auto variants = CaseFolding::variants(u);
        if (!variants.empty()) {
            UnitSet set;
            set.add(u);
            for (char16_t v : variants)
                set.add(v);
            append(classText(set, false, {}));
            return;
        }
        // With no variants, a k, K, s, S, ſ or Kelvin sign is matched with folding off, with only
        // its other ASCII case added: "k" gives "(?-i:[Kk])", so the target cannot also take ſ or
        // the Kelvin sign.
        if (m_traits.unicodeCaseFolding && foldsAcrossAscii(u)) {
            UnitSet set;
            set.add(u);
            if (isAsciiLetter(u))
                set.add(QChar::isUpper(u) ? QChar::toLower(u) : QChar::toUpper(u));
            append(QStringLiteral("(?-i:") + classText(set, false, {}, true) + u')');
            return;
        }
    }
    append(charText(u, false));
}

void Converter::dot(const SyntaxNode &n) {
    // A dot matches one UTF-16 unit for us, so a code-point target gets the astral warning.
    astralWarning(n);
    // The target's own dot is used only when its trait says it excludes the same characters;
    // otherwise anyButNewline spells the set out.
    append(m_traits.dotIsNotNewline ? QStringLiteral(".") : anyButNewline());
}

void Converter::lineStart(const SyntaxNode &n) {
    // Outside multi-line mode ^ means the text start in every target.
    if (!m_options.multiline) {
        append(QStringLiteral("^"));
        return;
    }
    // With a multi-line flag the target's ^ is used, with a warning when it does not also break
    // lines at a lone \r as we do.
    if (m_traits.multilineFlag) {
        if (!m_traits.multilineSeesCarriageReturn)
            warn(n, QStringLiteral("多行模式下，%1的 ^ 只在 \\n 之后匹配，本方言也在单独的 \\r 之后匹配").arg(name()));
        append(QStringLiteral("^"));
        return;
    }
    // After every "\n" and every "\r" on its own, which no target's multi-line mode says exactly.
    append(multilineStart());
}

void Converter::lineEnd(const SyntaxNode &n) {
    // textEnd comes from the target, since a plain $ differs between targets.
    if (!m_options.multiline) {
        append(m_traits.textEnd);
        return;
    }
    if (m_traits.multilineFlag) {
        if (!m_traits.multilineSeesCarriageReturn)
            warn(n, QStringLiteral("多行模式下，%1的 $ 只在 \\n 之前匹配，本方言也在单独的 \\r 之前匹配").arg(name()));
        append(QStringLiteral("$"));
        return;
    }
    append(multilineEnd());
}

QString Converter::wordClass() const {
    return caseGuarded(QStringLiteral("[A-Za-z0-9_]"), true);
}

QString Converter::caseGuarded(const QString &text, bool hasFoldingLetters) const {
    // The guard is needed only when all three hold: ignoreCase, a target that folds Unicode, and
    // letters that fold across ASCII.
    if (m_options.ignoreCase && m_traits.unicodeCaseFolding && hasFoldingLetters)
        return QStringLiteral("(?-i:") + text + u')';
    return text;
}

void Converter::wordBoundary(const SyntaxNode &n) {
    const bool negated = n.kind == Kind::NotWordBoundary;
    if (m_traits.asciiWordBoundary) {
        append(negated ? QStringLiteral("\\B") : QStringLiteral("\\b"));
        return;
    }
    // An ASCII-only boundary is built from lookaround: \b is a word unit behind and none ahead, or
    // none behind and one ahead. \B covers the two cases where both sides agree.
    const QString w = QStringLiteral("[A-Za-z0-9_]");
    const QString text =
        negated ? QStringLiteral("(?:(?<=%1)(?=%1)|(?<!%1)(?!%1))").arg(w)
                : QStringLiteral("(?:(?<=%1)(?!%1)|(?<!%1)(?=%1))").arg(w);
    append(caseGuarded(text, true));
}

bool Converter::nativeEscape(char16_t letter) const {
    // Whether the target's \d, \w or \s, in either case, matches the same units as ours. Any
    // letter other than d or w is taken as s.
    switch (QChar::toLower(letter)) {
    case u'd':
        return m_traits.asciiDigit;
    case u'w':
        return m_traits.asciiWord;
    default:
        return m_traits.asciiSpace;
    }
}

void Converter::classEscape(const SyntaxNode &n) {
    if (QChar::isUpper(n.unit))
        astralWarning(n);
    if (nativeEscape(n.unit)) {
        // Go folds what \w matches under (?i): "ſ" and the Kelvin sign join it.
        const bool letters = n.unit == u'w' || n.unit == u'W' || n.unit == u'S' || n.unit == u'D';
        append(caseGuarded(QStringLiteral("\\") + QChar(n.unit), letters));
        return;
    }
    // An escape the target reads differently is spelt out from our own set; the uppercase form is
    // the negated class.
    const char16_t lower = QChar::toLower(n.unit);
    const UnitSet set = UnitSet::ofClassEscape(lower);
    append(classText(set, QChar::isUpper(n.unit), {}));
}

void Converter::characterClass(const SyntaxNode &n) {
    // An empty class matches nothing, and negated it matches any unit. "[]" and "[^]" are written
    // only where the target accepts them.
    if (n.children.empty()) {
        if (n.negated)
            astralWarning(n);
        append(n.negated ? (m_traits.emptyClass ? QStringLiteral("[^]") : anyText())
                         : (m_traits.emptyClass ? QStringLiteral("[]") : neverText()));
        return;
    }
    // escapes collects the native \d, \w and \s items as written. set is what the whole class
    // matches, and is used for the surrogate check.
    UnitSet set;    // what the class's items match, as units
    UnitSet spelt;  // the part written out as ranges (the rest are escapes the target reads as we do)
    QStringList escapes;
    for (int c : n.children) {
        const SyntaxNode &item = m_tree.node(c);
        if (item.kind == Kind::ClassEscape) {
            const UnitSet units = UnitSet::ofClassEscape(item.unit);
            set.addAll(units);
            if (nativeEscape(item.unit))
                escapes << QStringLiteral("\\") + QChar(item.unit);
            else
                spelt.addAll(units);
        } else {
            const char32_t last = item.kind == Kind::Range ? item.last : item.unit;
            set.add(item.unit, last);
            spelt.add(item.unit, last);
        }
    }
    // Only units from 0x80 up get their variants added. A range 'A'-'Z' starts its loop at 0x80,
    // past its last unit, and adds nothing.
    if (m_options.ignoreCase) {
        // Beyond ASCII the target's own case folding is not ours: the variants are spelt out.
        UnitSet variants;
        for (const Range &r : spelt.ranges()) {
            for (char32_t u = std::max<char32_t>(r.first, 0x80); u <= r.last; ++u) {
                for (char16_t v : CaseFolding::variants(char16_t(u)))
                    variants.add(v);
            }
        }
        spelt.addAll(variants);
        set.addAll(variants);
    }
    // A negated class matches a surrogate unless it excludes the whole block; a plain one does if
    // it holds any.
    const bool matchesSurrogate = n.negated ? !set.allSurrogates() : set.anySurrogate();
    if (matchesSurrogate)
        astralWarning(n);
    append(classText(spelt, n.negated, escapes));
}

// guardedInside stops a second guard when the call is the inner part of one.
QString Converter::classText(const UnitSet &set, bool negated, const QStringList &escapes, bool guardedInside) const {
    std::vector<Range> ranges = set.ranges();
    // A range 0xD000-0xE000 becomes 0xD000-0xD7FF and 0xE000-0xE000. A set of 0-0xFFFF becomes
    // 0-0xD7FF and 0xE000-0x10FFFF, since its last kept range ends at 0xFFFF.
    if (m_traits.codePoints) {
        // A code-point target has no surrogate characters in a text of pairs: the block goes, and a
        // class that holds all of it holds every character beyond the BMP instead.
        const bool all = set.allSurrogates();
        std::vector<Range> kept;
        for (const Range &r : ranges) {
            if (r.last < SurrogateFirst || r.first > SurrogateLast) {
                kept.push_back(r);
                continue;
            }
            if (r.first < SurrogateFirst)
                kept.push_back({r.first, SurrogateFirst - 1});
            if (r.last > SurrogateLast)
                kept.push_back({SurrogateLast + 1, r.last});
        }
        if (all) {
            if (!kept.empty() && kept.back().last == LastUnit)
                kept.back().last = LastCodePoint;
            else
                kept.push_back({0x10000, LastCodePoint});
        }
        ranges = std::move(kept);
    }
    bool foldingLetters = false;
    // The check includes ſ (0x17F) and the Kelvin sign (0x212A), which a target folds into s and
    // k.
    if (m_options.ignoreCase && m_traits.unicodeCaseFolding && !guardedInside) {
        for (const Range &r : ranges) {
            for (char32_t c : {U'k', U'K', U's', U'S', char32_t(0x017F), char32_t(0x212A)}) {
                if (c >= r.first && c <= r.last)
                    foldingLetters = true;
            }
        }
        if (!escapes.isEmpty() && (escapes.contains(QStringLiteral("\\w")) || escapes.contains(QStringLiteral("\\W")) ||
                                   escapes.contains(QStringLiteral("\\S")) || escapes.contains(QStringLiteral("\\D"))))
            foldingLetters = true;
    }
    // The inner call runs with guardedInside set, so it neither guards again nor takes the
    // single-unit shortcut. The set {k} gives "(?-i:[Kk])".
    if (foldingLetters) {
        // Folding goes off inside: ASCII letters get their other case written out instead.
        UnitSet withCases = set;
        for (const Range &r : set.ranges()) {
            for (char32_t c = r.first; c <= std::min<char32_t>(r.last, 0x7F); ++c) {
                if (isAsciiLetter(c))
                    withCases.add(QChar::isUpper(c) ? QChar::toLower(c) : QChar::toUpper(c));
            }
        }
        return QStringLiteral("(?-i:") + classText(withCases, negated, escapes, true) + u')';
    }
    // A plain class of one unit is written as that character: {'.'} gives "\.".
    if (!negated && escapes.isEmpty() && ranges.size() == 1 && ranges.front().first == ranges.front().last &&
        !guardedInside)
        return charText(ranges.front().first, false);
    // An empty set with no escapes, e.g. only surrogates dropped for a code-point target.
    if (ranges.empty() && escapes.isEmpty())
        return negated ? anyText() : neverText();
    QString text = negated ? QStringLiteral("[^") : QStringLiteral("[");
    for (const QString &e : escapes)
        text += e;
    for (const Range &r : ranges) {
        text += charText(r.first, true);
        // Two neighbouring units need no dash: {a,b} gives "[ab]", {a,b,c} gives "[a-c]".
        if (r.last != r.first) {
            if (r.last > r.first + 1)
                text += u'-';
            text += charText(r.last, true);
        }
    }
    text += u']';
    return text;
}

} // namespace rw::conversion
