/*
 * Turns a text into source code for a string literal in one of ten target languages, such that the
 * literal evaluates back to the same text. Each writer in literals either works on UTF-16 units
 * directly or first splits the text into code points with characters, which keeps a lone surrogate
 * as its own value so hasLoneSurrogate can find it; Go, PHP and C then refuse the text with a
 * message instead of a literal. When preferRaw is set and every character passes isPlainCharacter,
 * a writer tries the language's raw form. Otherwise it builds a quoted string, with commonEscape
 * first and then a per-language escape for what isn't plain. stringLiteral picks the writer
 * through the target's row in the dialect table.
 */
#include "StringLiteral.h"

#include "TargetDialect.h"

#include <QChar>
#include <QList>

#include <cctype>

namespace rw {

namespace {

// Uppercase hex of c, zero-padded to width digits; width 1 gives no padding, e.g. hex(0x1F600, 1)
// is "1F600" and hex(0xA, 4) is "000A".
QString hex(uint c, int width) {
    return QStringLiteral("%1").arg(c, width, 16, QChar(u'0')).toUpper();
}

// Always exactly three octal digits, e.g. 0x07 gives \007 and 0x7F gives \177; an octal escape
// stops after three digits, so a digit written next is never read as part of it.
QString octal3(uint c) {
    return QStringLiteral("\\%1").arg(c, 3, 8, QChar(u'0'));
}

// The text's characters: a pair is one, a lone surrogate stands for itself.
QList<char32_t> characters(QStringView text) {
    QList<char32_t> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A high surrogate joins the next unit only when that unit is a low surrogate; a high one
        // at the end, or a low one on its own, falls to the else branch and keeps its
        // 0xD800–0xDFFF value.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out << QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
        } else {
            out << char32_t(u);
        }
    }
    return out;
}

bool hasLoneSurrogate(const QList<char32_t> &chars) {
    // Surrogate values can only come from lone units here, because characters turns each pair into
    // one code point above 0xFFFF.
    for (char32_t c : chars) {
        if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    }
    return false;
}

bool allPlain(const QList<char32_t> &chars) {
    for (char32_t c : chars) {
        if (!isPlainCharacter(c))
            return false;
    }
    return true;
}

QString fromChar(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

const QString loneSurrogateRefusal(const QString &language) {
    return QStringLiteral("文本含单独的代理项（不成对的 UTF-16 单元），%1 的 UTF-8 字符串无法表示").arg(language);
}

// The escapes every C-like language shares.
bool commonEscape(char32_t c, QString &out) {
    // Appends the escape and returns true for backslash, double quote, newline, carriage return
    // and tab; for any other character it appends nothing and returns false, leaving the caller to
    // choose its own escape.
    switch (c) {
    case U'\\':
        out += QStringLiteral("\\\\");
        return true;
    case U'"':
        out += QStringLiteral("\\\"");
        return true;
    case U'\n':
        out += QStringLiteral("\\n");
        return true;
    case U'\r':
        out += QStringLiteral("\\r");
        return true;
    case U'\t':
        out += QStringLiteral("\\t");
        return true;
    default:
        return false;
    }
}

StringLiteral javaScriptOf(const QList<char32_t> &chars) {
    QString out = QStringLiteral("\"");
    for (char32_t c : chars) {
        if (commonEscape(c, out))
            continue;
        if (isPlainCharacter(c))
            out += fromChar(c);
        else if (c < 0x100)
            out += QStringLiteral("\\x") + hex(c, 2);
        else if (c > 0xFFFF)
            out += QStringLiteral("\\u{") + hex(c, 1) + u'}';
        else
            out += QStringLiteral("\\u") + hex(c, 4);
    }
    return {out + u'"', {}};
}

// A double-quoted literal with \x, \u and \U escapes (Python's and Go's): characters below byteEscapesBelow
// that are not plain are written as \xHH, the others as \uHHHH or \UHHHHHHHH.
QString quotedWithEscapes(const QList<char32_t> &chars, char32_t byteEscapesBelow) {
    QString out = QStringLiteral("\"");
    for (char32_t c : chars) {
        if (commonEscape(c, out))
            continue;
        if (isPlainCharacter(c))
            out += fromChar(c);
        else if (c < byteEscapesBelow)
            out += QStringLiteral("\\x") + hex(c, 2);
        else if (c > 0xFFFF)
            out += QStringLiteral("\\U") + hex(c, 8);
        else
            out += QStringLiteral("\\u") + hex(c, 4);
    }
    return out + u'"';
}

StringLiteral pythonOf(QStringView text, const QList<char32_t> &chars, bool preferRaw) {
    if (preferRaw && allPlain(chars)) {
        int trailing = 0;
        for (qsizetype i = text.size() - 1; i >= 0 && text[i] == u'\\'; --i)
            ++trailing;
        if (trailing % 2 == 0) {
            // The double quote is tried first, then the single quote; text that holds both gets
            // the escaped form.
            for (const QString &quote : {QStringLiteral("\""), QStringLiteral("'")}) {
                if (!text.contains(quote))
                    return {u'r' + quote + text.toString() + quote, {}};
            }
        }
    }
    return {quotedWithEscapes(chars, 0x100), {}};
}

// Java reads \uXXXX before it reads the program, so only characters that can't end or break a string
// are written that way; the rest use the string escapes.
StringLiteral javaOf(QStringView text) {
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (commonEscape(u, out))
            continue;
        // 0x08 and 0x0C have their own escapes; every other ASCII control and DEL is written in
        // octal, e.g. 0x01 as \001.
        if (u == 0x08)
            out += QStringLiteral("\\b");
        else if (u == 0x0C)
            out += QStringLiteral("\\f");
        else if (u < 0x20 || u == 0x7F)
            out += octal3(u);
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate() &&
                 isPlainCharacter(QChar::surrogateToUcs4(u, text[i + 1].unicode()))) {
            out += text.mid(i, 2);
            ++i;
        } else if (u >= 0x80 && !isPlainCharacter(u))
            out += QStringLiteral("\\u") + hex(u, 4);
        else
            out += QChar(u);
    }
    return {out + u'"', {}};
}

// Kotlin has no octal or \x escapes and reads "$" as the start of a template: a raw string ("""...""")
// where the text needs no escape and has no quote or "$", otherwise a plain string with \uXXXX for what
// isn't plain (each unit of a pair on its own).
StringLiteral kotlinOf(QStringView text, const QList<char32_t> &chars, bool preferRaw) {
    // A quote or a $ can't be escaped inside a triple-quoted string, so text that holds either one
    // gets the plain string.
    if (preferRaw && allPlain(chars) && !text.contains(u'"') && !text.contains(u'$'))
        return {QStringLiteral("\"\"\"") + text.toString() + QStringLiteral("\"\"\""), {}};
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (commonEscape(u, out))
            continue;
        // \$ keeps the dollar sign from starting a string template.
        if (u == u'$')
            out += QStringLiteral("\\$");
        else if (u == 0x08)
            out += QStringLiteral("\\b");
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate() &&
                 isPlainCharacter(QChar::surrogateToUcs4(u, text[i + 1].unicode()))) {
            out += text.mid(i, 2);
            ++i;
        } else if (!isPlainCharacter(u))
            out += QStringLiteral("\\u") + hex(u, 4);
        else
            out += QChar(u);
    }
    return {out + u'"', {}};
}

StringLiteral csharpOf(QStringView text, const QList<char32_t> &chars, bool preferRaw) {
    // In a verbatim string a backslash is literal and only the quote needs doubling: say "hi"
    // becomes @"say ""hi""".
    if (preferRaw && allPlain(chars)) {
        QString body = text.toString();
        body.replace(u'"', QStringLiteral("\"\""));
        return {QStringLiteral("@\"") + body + u'"', {}};
    }
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (commonEscape(u, out))
            continue;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate() &&
            isPlainCharacter(QChar::surrogateToUcs4(u, text[i + 1].unicode()))) {
            out += text.mid(i, 2);
            ++i;
        } else if (!isPlainCharacter(u)) {
            out += QStringLiteral("\\u") + hex(u, 4); // \x would take as many digits as follow
        } else {
            out += QChar(u);
        }
    }
    return {out + u'"', {}};
}

StringLiteral goOf(QStringView text, const QList<char32_t> &chars, bool preferRaw) {
    if (hasLoneSurrogate(chars))
        return {{}, loneSurrogateRefusal(QStringLiteral("Go"))};
    // A backtick can't appear inside a Go raw string; allPlain also keeps out carriage returns,
    // which Go drops from raw strings.
    if (preferRaw && allPlain(chars) && !text.contains(u'`'))
        return {u'`' + text.toString() + u'`', {}};
    return {quotedWithEscapes(chars, 0x80), {}};
}

StringLiteral phpOf(QStringView text, const QList<char32_t> &chars, bool preferRaw) {
    if (hasLoneSurrogate(chars))
        return {{}, loneSurrogateRefusal(QStringLiteral("PHP"))};
    if (preferRaw && allPlain(chars)) {
        // In single quotes only \\ and \' are escapes; a backslash before anything else stays.
        QString out = QStringLiteral("'");
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\'')
                out += QStringLiteral("\\'");
            else if (c == u'\\' && (i + 1 == text.size() || text[i + 1] == u'\\' || text[i + 1] == u'\''))
                out += QStringLiteral("\\\\");
            else
                out += c;
        }
        return {out + u'\'', {}};
    }
    QString out = QStringLiteral("\"");
    for (char32_t c : chars) {
        if (commonEscape(c, out))
            continue;
        if (c == U'$')
            out += QStringLiteral("\\$");
        else if (isPlainCharacter(c))
            out += fromChar(c);
        else if (c < 0x80)
            out += QStringLiteral("\\x") + hex(c, 2);
        else
            out += QStringLiteral("\\u{") + hex(c, 1) + u'}';
    }
    return {out + u'"', {}};
}

// Wide literals: wchar_t holds a code point on Linux, so a lone surrogate is written by its value; a hex
// escape takes every hex digit after it, so the literal is split after one.
StringLiteral cppOf(QStringView text, const QList<char32_t> &chars, bool preferRaw) {
    if (preferRaw && allPlain(chars)) {
        QString delimiter;
        // The delimiter grows by one x until )delimiter" no longer occurs in the text, so the text
        // can't close the raw string early: a)"b gives LR"x(a)"b)x".
        while (text.contains(QStringLiteral(")") + delimiter + u'"'))
            delimiter += u'x';
        return {QStringLiteral("LR\"") + delimiter + u'(' + text.toString() + u')' + delimiter + u'"', {}};
    }
    QString out = QStringLiteral("L\"");
    // afterHex records that the last escape was \x. An ASCII hex digit right after it would extend
    // that escape, so the literal is closed and a new L"..." opened, which the compiler joins: a
    // lone U+D800 followed by A gives L"\xD800" L"A".
    bool afterHex = false;
    for (char32_t c : chars) {
        if (afterHex && c < 0x80 && std::isxdigit(int(c)))
            out += QStringLiteral("\" L\"");
        afterHex = false;
        if (commonEscape(c, out))
            continue;
        if (isPlainCharacter(c)) {
            out += fromChar(c);
        } else if (c < 0x80) {
            // ASCII controls are written in octal, which ends after three digits, so no split is
            // needed after them.
            out += octal3(c);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += QStringLiteral("\\x") + hex(c, 4);
            afterHex = true;
        } else if (c > 0xFFFF) {
            out += QStringLiteral("\\U") + hex(c, 8);
        } else {
            out += QStringLiteral("\\u") + hex(c, 4);
        }
    }
    return {out + u'"', {}};
}

// C: UTF-8 bytes; characters below U+00A0 can't be universal character names, so they go as octal bytes;
// "??" is broken so no trigraph forms.
StringLiteral cOf(const QList<char32_t> &chars) {
    if (hasLoneSurrogate(chars))
        return {{}, loneSurrogateRefusal(QStringLiteral("C"))};
    QString out = QStringLiteral("\"");
    char32_t previous = 0;
    for (char32_t ch : chars) {
        if (commonEscape(ch, out)) {
        } else if (ch == U'?' && previous == U'?') {
            out += QStringLiteral("\\?");
        } else if (isPlainCharacter(ch)) {
            out += fromChar(ch);
        } else if (ch < 0xA0) {
            const QByteArray bytes = fromChar(ch).toUtf8();
            for (char b : bytes)
                out += octal3(uchar(b));
        } else if (ch > 0xFFFF) {
            out += QStringLiteral("\\U") + hex(ch, 8);
        } else {
            out += QStringLiteral("\\u") + hex(ch, 4);
        }
        // previous is set for every character, including escaped ones, so the ? check compares the
        // text's own neighbours.
        previous = ch;
    }
    return {out + u'"', {}};
}

// VBScript strings have no escapes: other characters join the string as ChrW(...).
StringLiteral vbscriptOf(QStringView text) {
    QStringList parts;
    QString run;
    // Closes the current run of plain characters as one quoted part; an empty run adds nothing.
    const auto flush = [&] {
        if (!run.isEmpty())
            parts << u'"' + run + u'"';
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // Only printable ASCII and plain non-surrogate characters go inside quotes, with a quote
        // doubled, since VBScript strings have no other escape.
        const bool plain = u < 0x80 ? (u >= 0x20 && u < 0x7F) : (!QChar::isSurrogate(u) && isPlainCharacter(u));
        if (plain && !pair) {
            run += u == u'"' ? QStringLiteral("\"\"") : QString(QChar(u));
            continue;
        }
        flush();
        // CR followed by LF becomes a single vbCrLf; any other character, each surrogate unit
        // taken alone, becomes ChrW with unpadded hex, e.g. ChrW(&H85).
        if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            parts << QStringLiteral("vbCrLf");
            ++i;
        } else if (u == u'\r') {
            parts << QStringLiteral("vbCr");
        } else if (u == u'\n') {
            parts << QStringLiteral("vbLf");
        } else if (u == u'\t') {
            parts << QStringLiteral("vbTab");
        } else {
            parts << QStringLiteral("ChrW(&H%1)").arg(hex(u, 1));
        }
    }
    flush();
    // Empty text produces no parts, so it is written as an empty literal; otherwise the parts are
    // joined with &, e.g. a"b then CR LF gives "a""b" & vbCrLf.
    if (parts.isEmpty())
        return {QStringLiteral("\"\""), {}};
    return {parts.join(QStringLiteral(" & ")), {}};
}

} // namespace

// Printable ASCII, 0x20 through 0x7E, is decided directly; above that, Qt's Unicode category table
// decides.
bool isPlainCharacter(char32_t c) {
    if (c < 0x80)
        return c >= 0x20 && c < 0x7F;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Mark_SpacingCombining:
        return false;
    default:
        return true;
    }
}

StringLiteral stringLiteral(ConvertTarget target, QStringView text, bool preferRaw) {
    // The writer is whichever function the target's dialect row names in literal.
    return dialectOf(target).literal(text, preferRaw);
}

namespace literals {

// JavaScript, Java, C and VBScript ignore preferRaw and always return their escaped form.
StringLiteral javaScript(QStringView text, bool) {
    return javaScriptOf(characters(text));
}

StringLiteral python(QStringView text, bool preferRaw) {
    return pythonOf(text, characters(text), preferRaw);
}

StringLiteral java(QStringView text, bool) {
    return javaOf(text);
}

StringLiteral kotlin(QStringView text, bool preferRaw) {
    return kotlinOf(text, characters(text), preferRaw);
}

StringLiteral csharp(QStringView text, bool preferRaw) {
    return csharpOf(text, characters(text), preferRaw);
}

StringLiteral go(QStringView text, bool preferRaw) {
    return goOf(text, characters(text), preferRaw);
}

StringLiteral php(QStringView text, bool preferRaw) {
    return phpOf(text, characters(text), preferRaw);
}

StringLiteral cpp(QStringView text, bool preferRaw) {
    return cppOf(text, characters(text), preferRaw);
}

StringLiteral c(QStringView text, bool) {
    return cOf(characters(text));
}

StringLiteral vbscript(QStringView text, bool) {
    return vbscriptOf(text);
}

} // namespace literals

} // namespace rw
