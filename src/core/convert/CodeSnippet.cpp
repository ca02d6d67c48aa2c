#include "CodeSnippet.h"

#include "StringLiteral.h"
#include "TargetDialect.h"

#include <QFile>
#include <QHash>

namespace rw {

namespace {

// Fills the placeholders ({{NAME}}) of a program's text.
QString fill(QString text, const QHash<QString, QString> &values) {
    for (auto it = values.begin(); it != values.end(); ++it)
        text.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value());
    return text;
}

// Keeps the lines of a program that belong to this variant. A line may start with tags, each a "?" and a
// letter: M only in a Match snippet, P only in a Replace snippet, G only when global, N only when not, R
// only for a replacement template, F only for a replacement function.
QString choose(const QString &text, bool replace, bool global, bool code) {
    QStringList kept;
    for (QString line : text.split(u'\n')) {
        bool keep = true;
        while (line.size() >= 2 && line[0] == u'?' && line[1].isUpper() && (line.size() == 2 || line[2] == u' ')) {
            switch (line[1].unicode()) {
            case u'M':
                keep = keep && !replace;
                break;
            case u'P':
                keep = keep && replace;
                break;
            case u'G':
                keep = keep && global;
                break;
            case u'N':
                keep = keep && !global;
                break;
            case u'R':
                keep = keep && !code;
                break;
            case u'F':
                keep = keep && code;
                break;
            default:
                break;
            }
            line.remove(0, std::min<qsizetype>(3, line.size()));
        }
        if (keep)
            kept << line;
    }
    return kept.join(u'\n');
}

// The flags as the program passes them: an optional argument is left out when there are none.
QString flagsArgument(const ConvertedPattern &c, const FlagJoin &join) {
    if (join.optionalArgument)
        return c.flags.isEmpty() ? QString() : QString::fromUtf16(join.optionalArgument) + c.flagsText();
    return c.flagsText();
}

// The program's template, from the resources.
QString programText(const QString &resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString vbBool(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

CodeSnippet codeSnippet(const ConvertedPattern &c, SnippetKind kind, const QString &subject) {
    if (!c.isValid())
        return {{}, c.error.text()};
    const bool replace = kind == SnippetKind::Replace;
    if (replace && !c.hasReplacement)
        return {{}, QStringLiteral("没有替换文本")};
    const TargetDialect &dialect = dialectOf(c.target);
    QHash<QString, QString> values;
    const auto literal = [&](const QString &name, const QString &text) {
        const StringLiteral l = dialect.literal(text, true);
        values.insert(name, l.code);
        return l;
    };
    const auto patternLiteral = dialect.patternLiteral ? dialect.patternLiteral : dialect.literal;
    const StringLiteral p = patternLiteral(c.pattern, true);
    if (!p.isValid())
        return {{}, QStringLiteral("模式：") + p.refusal};
    values.insert(QStringLiteral("PATTERN"), p.code);
    const StringLiteral s = literal(QStringLiteral("TEXT"), subject);
    if (!s.isValid())
        return {{}, QStringLiteral("文本：") + s.refusal};
    if (replace) {
        if (c.replacementIsCode) {
            values.insert(QStringLiteral("REPLACEMENT"), c.replacement);
        } else {
            const StringLiteral r = literal(QStringLiteral("REPLACEMENT"), c.replacement);
            if (!r.isValid())
                return {{}, QStringLiteral("替换文本：") + r.refusal};
        }
    }
    values.insert(QStringLiteral("FLAGS"), flagsArgument(c, dialect.join));
    values.insert(QStringLiteral("LIMIT"), c.options.global ? QStringLiteral("-1") : QStringLiteral("1"));
    values.insert(QStringLiteral("IGNORECASE"), vbBool(c.options.ignoreCase));
    values.insert(QStringLiteral("GLOBAL"), vbBool(c.options.global));
    values.insert(QStringLiteral("MULTILINE"), vbBool(c.options.multiline));

    // The placeholders are filled last, so no text of the user's is ever read as a tag.
    const QString chosen = choose(programText(dialect.snippet), replace, c.options.global, c.replacementIsCode);
    return {fill(chosen, values), {}};
}

} // namespace rw
