/*
 * Serves the --debug command: each input line is read as a JSON request, checked, traced with
 * EngineTrace::record and answered with one JSON line. answer does all the work for one line, and
 * JsonCommand::answerLines drives it over the input and output devices. The response is built with
 * string formatting, with texts escaped by JsonLine::quote and match lists written by matchesJson.
 * A refused request, or a pattern that does not compile, gives an error line instead of the result
 * object.
 */
#include "DebugCommand.h"

#include "EngineTrace.h"
#include "core/convert/JsonCommand.h"
#include "core/convert/JsonLine.h"

#include <QStringList>

#include <cmath>

namespace rw {

namespace {

using JsonCommand::errorLine;

// Writes a match set as a JSON array with one object per match: its start as "index", group 0's
// text as "value", and the texts of groups 1 to groupCount as "submatches" in group order. An
// empty set gives "[]".
QString matchesJson(const MatchSet &matches, QStringView subject) {
    QStringList items;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        QStringList groups;
        // Groups start at 1 because group 0, the whole match, is already given as "value".
        for (int g = 1; g <= matches.groupCount(); ++g)
            groups << JsonLine::quote(matches.text(subject, i, g));
        // The last two values are filled by one arg call, which substitutes both in a single pass,
        // so a "%" inside the matched text is not taken for a placeholder.
        items << QStringLiteral("{\"index\": %1, \"value\": %2, \"submatches\": [%3]}")
                     .arg(matches.start(i, 0))
                     .arg(JsonLine::quote(matches.text(subject, i, 0)), groups.join(QStringLiteral(", ")));
    }
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

// Only LimitExceeded gets its own name; every other status, Canceled included, is written as "ok".
QString statusName(MatchStatus status) {
    return status == MatchStatus::LimitExceeded ? QStringLiteral("limitExceeded") : QStringLiteral("ok");
}

// Checks run in a fixed order: JSON parse, string pattern and subject, options, limit, then the
// trace flag. The first failure returns its error line with understood still false. A pattern that
// does not compile returns an error line with understood already true.
QString answer(QStringView line, bool &understood) {
    understood = false;
    QString refused;
    const std::optional<QVariantMap> request = JsonCommand::parseRequest(line, &refused);
    if (!request)
        return refused;
    const QVariant pattern = request->value(QStringLiteral("pattern"));
    const QVariant subject = request->value(QStringLiteral("subject"));
    // A missing member reads as an invalid QVariant and fails this same type check.
    if (pattern.typeId() != QMetaType::QString || subject.typeId() != QMetaType::QString)
        return errorLine(QStringLiteral("输入行缺少字符串成员 \"pattern\" 或 \"subject\""));
    const std::optional<RegexOptions> options = JsonCommand::requestOptions(*request, true, &refused);
    if (!options)
        return refused;
    std::uint64_t cap = EngineTrace::defaultCap;
    const QVariant limit = request->value(QStringLiteral("limit"));
    if (limit.isValid()) {
        const double n = limit.toDouble();
        // limit must be a JSON number with a whole value in [1, largestCap]. The negated
        // comparison also rejects NaN. For example 2.5 fails the floor test, 0 fails the lower
        // bound, and 3e9 is above largestCap.
        if (limit.typeId() != QMetaType::Double || !(n >= 1) || n > double(EngineTrace::largestCap) ||
            std::floor(n) != n)
            return errorLine(QStringLiteral("\"limit\" 应是 1 到 %1 之间的整数").arg(EngineTrace::largestCap));
        cap = std::uint64_t(n);
    }
    const QVariant wantTrace = request->value(QStringLiteral("trace"));
    // An absent "trace" means no step list; a present one must be a boolean.
    if (wantTrace.isValid() && wantTrace.typeId() != QMetaType::Bool)
        return errorLine(QStringLiteral("\"trace\" 应是 true 或 false"));
    understood = true;

    // The default range covers the whole subject and no keepGoing is passed, so the run ends only
    // at the search's end or at cap.
    const auto trace = EngineTrace::record(*PatternValue::of(pattern.toString(), *options), subject.toString(), {}, cap);
    if (!trace->isValid())
        return errorLine(trace->error().text(), trace->error().offset);
    QString out = QStringLiteral("{\"steps\": %1, \"backtracks\": %2, \"truncated\": %3, \"matches\": ")
                      .arg(trace->size())
                      .arg(trace->backtracks())
                      .arg(trace->truncated() ? QStringLiteral("true") : QStringLiteral("false"));
    // Match positions are read against the subject copy that the trace keeps.
    out += matchesJson(trace->matches(), trace->subject());
    const int hottest = trace->hottestToken();
    // hottestToken is -1 only when no token has any steps.
    if (hottest < 0) {
        out += QStringLiteral(", \"hottest\": null");
    } else {
        const TraceToken t = trace->tokens()[std::size_t(hottest)];
        out += QStringLiteral(", \"hottest\": {\"from\": %1, \"to\": %2, \"steps\": %3}")
                   .arg(t.from)
                   .arg(t.to)
                   .arg(trace->stepsPerToken()[std::size_t(hottest)]);
    }
    if (!trace->agreesWithMatch()) {
        out += QStringLiteral(", \"differsFromMatch\": {\"status\": \"%1\", \"matches\": %2}")
                   .arg(statusName(trace->realStatus()), matchesJson(trace->realMatches(), trace->subject()));
    }
    // An absent "trace" is an invalid QVariant, and toBool gives false for it.
    if (wantTrace.toBool()) {
        QString steps;
        // Reserving 48 characters per step estimates one step object's length, which avoids
        // repeated reallocation on long traces.
        steps.reserve(qsizetype(trace->size()) * 48);
        for (std::uint64_t s = 0; s < trace->size(); ++s) {
            const TraceToken t = trace->token(s);
            if (s > 0)
                steps += QStringLiteral(", ");
            steps += QStringLiteral("{\"kind\": \"%1\", \"at\": %2, \"from\": %3, \"to\": %4}")
                         .arg(traceStepKindName(trace->kind(s)))
                         .arg(trace->at(s))
                         .arg(t.from)
                         .arg(t.to);
        }
        out += QStringLiteral(", \"trace\": [") + steps + u']';
    }
    return out + u'}';
}

} // namespace

// Returns whatever JsonCommand::answerLines returns for the stream, with every line answered by
// answer.
int runDebugCommand(QIODevice &in, QIODevice &out) {
    return JsonCommand::answerLines(in, out, answer);
}

} // namespace rw
