/*
 * Escapes a string one UTF-16 unit at a time. Quote, backslash, line feed, carriage return and tab
 * get named escapes, and appendHex writes hex escapes for the other controls, the line and
 * paragraph separators and unpaired surrogates. Everything else is copied as it is.
 */
#include "EscapedText.h"

namespace rw {

namespace {

void appendHex(QString &out, char16_t unit, bool json) {
    const bool wide = json || unit > 0xff;
    out += wide ? QLatin1StringView("\\u") : QLatin1StringView("\\x");
    const QString digits = QString::number(unit, 16).rightJustified(wide ? 4 : 2, u'0');
    out += json ? digits : digits.toUpper();
}

} // namespace

QString escapedText(QStringView text, EscapeForm form) {
    QString out;
    out.reserve(text.size() + 2);
    if (form.json)
        out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'"':
            // Outside JSON, a double quote is kept bare.
            out += form.json ? QLatin1StringView("\\\"") : QLatin1StringView("\"");
            continue;
        case u'\\':
            out += QLatin1StringView("\\\\");
            continue;
        case u'\n':
            out += QLatin1StringView("\\n");
            continue;
        case u'\r':
            out += QLatin1StringView("\\r");
            continue;
        case u'\t':
            out += QLatin1StringView("\\t");
            continue;
        default:
            break;
        }
        // A valid pair is copied whole and both units are consumed; a lone surrogate falls to the
        // isSurrogate test below.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text.sliced(i, 2);
            ++i;
        } else if (c < 0x20 || c == 0x2028 || c == 0x2029 || QChar::isSurrogate(c) ||
                   (form.byteOrderMark && c == 0xfeff) || (form.c1Controls && c >= 0x7f && c < 0xa0)) {
            appendHex(out, c, form.json);
        } else {
            out += QChar(c);
        }
    }
    if (form.json)
        out += u'"';
    return out;
}

} // namespace rw
