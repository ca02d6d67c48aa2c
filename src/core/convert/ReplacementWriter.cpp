/*
 * Writes a converted pattern's replacement in the target's syntax from the pieces already stored
 * in it. writeReplacement chooses a function of the match when the dialect has one and the
 * replacement uses text before or after the match. Otherwise it builds the template the dialect's
 * style names, escapes literal text as that style needs, and adds warnings to out where the target
 * cannot express a piece. Only the AsWritten style returns the original text instead of the
 * pieces.
 */
#include "ReplacementWriter.h"

#include "StringLiteral.h"
#include "TargetDialect.h"

namespace rw {

namespace {

using Piece = ReplacementPiece;

// True when the next piece is literal text starting with an ASCII digit, which a template could
// read as more digits of the preceding group number.
bool startsWithDigit(const std::vector<Piece> &pieces, std::size_t next) {
    return next < pieces.size() && pieces[next].kind == Piece::Kind::Literal && !pieces[next].text.isEmpty() &&
           pieces[next].text.front().isDigit() && pieces[next].text.front().unicode() < 0x80;
}

bool hasSurroundings(const std::vector<Piece> &pieces) {
    for (const Piece &p : pieces) {
        if (p.kind == Piece::Kind::Before || p.kind == Piece::Kind::After)
            return true;
    }
    return false;
}

// "$"-templates (ECMAScript's and .NET's): a group before a digit is written so the digit isn't read as
// part of its number.
QString dollarTemplate(const std::vector<Piece> &pieces, const ReplacementStyle &style) {
    QString out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece &p = pieces[i];
        switch (p.kind) {
        case Piece::Kind::Literal:
            // A literal $ is doubled so the template does not read it as a marker; the literal
            // "a$1" becomes "a$$1".
            out += QString(p.text).replace(u'$', QStringLiteral("$$"));
            break;
        case Piece::Kind::Group:
            if (p.group == 0)
                out += QStringLiteral("$&");
            else if (p.group < style.beforeDigitBelow && startsWithDigit(pieces, i + 1))
                out += QString::fromUtf16(style.groupBeforeDigit).arg(p.group);
            else
                out += QString::fromUtf16(style.group).arg(p.group);
            break;
        case Piece::Kind::Before:
            out += QStringLiteral("$`");
            break;
        case Piece::Kind::After:
            out += QStringLiteral("$'");
            break;
        }
    }
    return out;
}

// Go's Expand and PCRE2's pcre2_substitute: "$$" and "${n}"; neither has the text around the match.
QString braceTemplate(const std::vector<Piece> &pieces, ConvertedPattern &out, const QString &name) {
    QString text;
    bool warned = false;
    for (const Piece &p : pieces) {
        switch (p.kind) {
        case Piece::Kind::Literal:
            text += QString(p.text).replace(u'$', QStringLiteral("$$"));
            break;
        case Piece::Kind::Group:
            text += QStringLiteral("${%1}").arg(p.group);
            break;
        case Piece::Kind::Before:
        case Piece::Kind::After:
            // Surrounding-text pieces are dropped from the template, and warned limits the warning
            // to one however many of them appear.
            if (!warned)
                out.warnings.push_back({-1, -1,
                                        QStringLiteral("替换文本：%1的替换模板没有表示匹配之前、之后文本的标记（$` 和 "
                                                       "$'），转换时省略了它们").arg(name)});
            warned = true;
            break;
        }
    }
    return text;
}

QString pythonTemplate(const std::vector<Piece> &pieces) {
    QString out;
    for (const Piece &p : pieces) {
        if (p.kind == Piece::Kind::Literal)
            out += QString(p.text).replace(u'\\', QStringLiteral("\\\\"));
        else
            out += QStringLiteral("\\g<%1>").arg(p.group);
    }
    return out;
}

// Java's replaceAll and PHP's preg_replace: "\" makes the next character literal.
QString backslashTemplate(const std::vector<Piece> &pieces, const ReplacementStyle &style) {
    QString out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece &p = pieces[i];
        if (p.kind != Piece::Kind::Literal) {
            out += QString::fromUtf16(style.group).arg(p.group);
            continue;
        }
        for (qsizetype k = 0; k < p.text.size(); ++k) {
            const QChar c = p.text[k];
            // Backslash and dollar are always escaped. With escapeDigitAfterGroup, a leading ASCII
            // digit is escaped too in any literal after the first piece, and since literals are
            // merged, the piece before it is a marker. So group 1 followed by "5" stays group 1
            // and then a literal 5.
            if (c == u'\\' || c == u'$' ||
                (style.escapeDigitAfterGroup && k == 0 && i > 0 && c.isDigit() && c.unicode() < 0x80))
                out += u'\\';
            out += c;
        }
    }
    return out;
}

QString literalCode(const TargetDialect &dialect, const QString &text, ConvertedPattern &out) {
    const StringLiteral literal = dialect.literal(text, false);
    // A refused literal adds a warning unless out already carries an error reason; its code is
    // still used.
    if (!literal.isValid() && out.error.reason.isEmpty())
        out.warnings.push_back({-1, -1, QStringLiteral("替换文本：") + literal.refusal});
    return literal.code;
}

// A function of the match, for a replacement that takes the text before or after the match.
QString functionOfMatch(const TargetDialect &dialect, const std::vector<Piece> &pieces, ConvertedPattern &out) {
    const FunctionForm &form = *dialect.replacement.function;
    QStringList parts;
    for (const Piece &p : pieces) {
        switch (p.kind) {
        case Piece::Kind::Literal:
            parts << literalCode(dialect, p.text, out);
            break;
        case Piece::Kind::Group:
            parts << QString::fromUtf16(form.group).arg(p.group);
            break;
        case Piece::Kind::Before:
            parts << QString::fromUtf16(form.before);
            break;
        case Piece::Kind::After:
            parts << QString::fromUtf16(form.after);
            break;
        }
    }
    // An empty replacement uses the form's empty expression rather than joining nothing.
    const QString expression =
        parts.isEmpty() ? QString::fromUtf16(form.empty) : parts.join(QString::fromUtf16(form.join));
    return QString::fromUtf16(form.open) + expression + QString::fromUtf16(form.close);
}

} // namespace

void writeReplacement(ConvertedPattern &out, const QString &replacement) {
    const std::vector<Piece> &pieces = out.replacementPieces;
    const TargetDialect &dialect = dialectOf(out.target);
    const ReplacementStyle &style = dialect.replacement;
    // The function form is chosen only when a Before or After piece exists; plain group
    // replacements still get a template, and replacementIsCode stays false.
    if (style.function && hasSurroundings(pieces)) {
        out.replacementIsCode = true;
        out.replacement = functionOfMatch(dialect, pieces, out);
        return;
    }
    switch (style.form) {
    case ReplacementStyle::Template::Dollar:
        out.replacement = dollarTemplate(pieces, style);
        // With a beforeWarning, a Dollar dialect adds it once, at the first Before piece.
        if (style.beforeWarning) {
            for (const Piece &p : pieces) {
                if (p.kind == Piece::Kind::Before) {
                    out.warnings.push_back({-1, -1, QString::fromUtf16(style.beforeWarning)});
                    break;
                }
            }
        }
        break;
    case ReplacementStyle::Template::Braced:
        out.replacement = braceTemplate(pieces, out, QString::fromUtf16(style.templateName));
        break;
    case ReplacementStyle::Template::Python:
        out.replacement = pythonTemplate(pieces);
        break;
    case ReplacementStyle::Template::Backslash:
        out.replacement = backslashTemplate(pieces, style);
        break;
    case ReplacementStyle::Template::AsWritten:
        // Passes the caller's replacement through unchanged and ignores the pieces.
        out.replacement = replacement;
        break;
    }
}

} // namespace rw
