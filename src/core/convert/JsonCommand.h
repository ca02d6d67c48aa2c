#pragma once

#include "core/regex/Pattern.h"

#include <QIODevice>
#include <QString>
#include <QStringView>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace rw {

// The conversation of the command line's JSON modes (--convert, --debug): one JSON object per line in, one
// JSON line out (UTF-8).
namespace JsonCommand {

// Answers each line read from in (blank lines skipped) with answer's line written to out. answer clears
// understood for a line that is no request; the result is then 1, else 0.
int answerLines(QIODevice &in, QIODevice &out,
                const std::function<QString(QStringView line, bool &understood)> &answer);

// The answer to a request that cannot be served: {"error": ..., "errorOffset": n, "warnings": []}, the
// offset only when given.
QString errorLine(const QString &error, qsizetype offset = -1);

// The request on line as an object; nullopt, with the error line in *answer, when it is not one.
std::optional<QVariantMap> parseRequest(QStringView line, QString *answer);

// The request's options, defaulting as the window's do: "caseSensitive" (false), "multiline" (true),
// "global" (true), and with perLine also "perLine" (false). nullopt, with the error line in *answer, when
// one is not a boolean.
std::optional<RegexOptions> requestOptions(const QVariantMap &request, bool perLine, QString *answer);

} // namespace JsonCommand

} // namespace rw
