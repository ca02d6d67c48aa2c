/*
 * Answers a stream of JSON request lines with patterns converted for one target language.
 * runConvertCommand resolves the target id once and then hands each input line to answer through
 * JsonCommand::answerLines. answer parses the request, checks its string "pattern", its options
 * and an optional string "replacement", and runs PatternConverter::convert. It then writes one
 * JSON object with the converted pattern, the flags, any replacement and the warnings. Refusals
 * and conversion errors come back as error lines built by JsonCommand.
 */
#include "ConvertCommand.h"

#include "JsonCommand.h"
#include "JsonLine.h"
#include "PatternConverter.h"
#include "TargetDialect.h"

#include <QStringList>

namespace rw {

namespace {

using JsonCommand::errorLine;

// Each warning becomes an object holding its source span and quoted text; no warnings gives "[]".
QString warningsJson(const std::vector<ConvertWarning> &warnings) {
    QStringList items;
    for (const ConvertWarning &w : warnings)
        items << QStringLiteral("{\"from\": %1, \"to\": %2, \"text\": %3}").arg(w.from).arg(w.to).arg(JsonLine::quote(w.text));
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

QString flagsJson(const ConvertedPattern &c) {
    // A target whose flags join into one string gets a single quoted string; the others get an
    // array with one quoted string per flag.
    if (dialectOf(c.target).join.oneString)
        return JsonLine::quote(c.flagsText());
    QStringList items;
    for (const QString &f : c.flags)
        items << JsonLine::quote(f);
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

// One input line's answer; understood is cleared for a line that is not a request.
QString answer(QStringView line, ConvertTarget target, bool &understood) {
    understood = false;
    QString refused;
    const std::optional<QVariantMap> request = JsonCommand::parseRequest(line, &refused);
    if (!request)
        return refused;
    const QVariant pattern = request->value(QStringLiteral("pattern"));
    if (pattern.typeId() != QMetaType::QString)
        return errorLine(QStringLiteral("输入行缺少字符串成员 \"pattern\""));
    const std::optional<RegexOptions> options = JsonCommand::requestOptions(*request, false, &refused);
    if (!options)
        return refused;
    std::optional<QString> replacement;
    if (request->contains(QStringLiteral("replacement"))) {
        const QVariant r = request->value(QStringLiteral("replacement"));
        if (r.typeId() != QMetaType::QString)
            return errorLine(QStringLiteral("\"replacement\" 应是字符串"));
        replacement = r.toString();
    }
    understood = true;
    const ConvertedPattern c = PatternConverter::convert(pattern.toString(), *options, target, replacement);
    if (!c.isValid())
        return errorLine(c.error.text(), c.error.offset);
    QString out = QStringLiteral("{\"pattern\": ") + JsonLine::quote(c.pattern) +
                  QStringLiteral(", \"flags\": ") + flagsJson(c);
    if (c.hasReplacement) {
        out += QStringLiteral(", \"replacement\": ") + JsonLine::quote(c.replacement);
        // The member is written only when true; readers treat its absence as false.
        if (c.replacementIsCode)
            out += QStringLiteral(", \"replacementIsCode\": true");
    }
    return out + QStringLiteral(", \"warnings\": ") + warningsJson(c.warnings) + u'}';
}

} // namespace

QString convertTargetsHelp() {
    QStringList ids;
    for (const TargetDialect &dialect : convertTargets())
        ids << dialect.id;
    return ids.join(QStringLiteral(", "));
}

int runConvertCommand(const QString &targetId, QIODevice &in, QIODevice &out, QIODevice &err) {
    const std::optional<ConvertTarget> target = convertTargetFromId(targetId);
    // An unknown id is refused before any input is read: the message lists the valid ids and the
    // exit code is 2.
    if (!target) {
        err.write(QStringLiteral("未知的目标语言 \"%1\"；可选：%2\n").arg(targetId, convertTargetsHelp()).toUtf8());
        return 2;
    }
    // answerLines' result becomes the command's exit code.
    return JsonCommand::answerLines(in, out, [&](QStringView line, bool &understood) {
        return answer(line, *target, understood);
    });
}

} // namespace rw
