/*
 * Runs the JSON line conversation. answerLines reads lines, strips their endings, skips blank ones
 * and writes the caller's answer for each line as one UTF-8 line. parseRequest and requestOptions
 * turn a line into a request map and into regex options; on failure each puts an errorLine into
 * *answer for the caller to send back.
 */
#include "JsonCommand.h"

#include "JsonLine.h"

namespace rw::JsonCommand {

int answerLines(QIODevice &in, QIODevice &out,
                const std::function<QString(QStringView line, bool &understood)> &answer) {
    int code = 0;
    while (!in.atEnd() || in.bytesAvailable() > 0) {
        QByteArray bytes = in.readLine();
        if (bytes.isEmpty() && in.atEnd())
            break;
        // Strips every trailing CR and LF, so "\r\n" endings leave no control characters for the
        // JSON reader.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = QString::fromUtf8(bytes);
        if (line.trimmed().isEmpty())
            continue;
        bool understood = true;
        out.write((answer(line, understood) + u'\n').toUtf8());
        // One line that is not understood makes the whole run return 1, but later lines are still
        // answered.
        if (!understood)
            code = 1;
    }
    return code;
}

QString errorLine(const QString &error, qsizetype offset) {
    QString line = QStringLiteral("{\"error\": ") + JsonLine::quote(error);
    if (offset >= 0)
        line += QStringLiteral(", \"errorOffset\": %1").arg(offset);
    return line + QStringLiteral(", \"warnings\": []}");
}

std::optional<QVariantMap> parseRequest(QStringView line, QString *answer) {
    QString why;
    std::optional<QVariantMap> request = JsonLine::parseObject(line, &why);
    if (!request)
        *answer = errorLine(QStringLiteral("输入行不是 JSON 对象：") + why);
    return request;
}

std::optional<RegexOptions> requestOptions(const QVariantMap &request, bool perLine, QString *answer) {
    bool ok = true;
    const auto flag = [&](const char *name, bool fallback) {
        const QVariant v = request.value(QString::fromLatin1(name));
        if (!v.isValid())
            return fallback;
        // A present but non-boolean value clears ok, so the call fails once all flags are read;
        // for example, "global": 1 yields nullopt.
        if (v.typeId() != QMetaType::Bool)
            ok = false;
        return v.toBool();
    };
    RegexOptions options;
    // The request names caseSensitive while the options hold ignoreCase, so the default false
    // becomes ignoreCase true.
    options.ignoreCase = !flag("caseSensitive", false);
    options.multiline = flag("multiline", true);
    options.global = flag("global", true);
    if (perLine)
        options.perLine = flag("perLine", false);
    if (ok)
        return options;
    *answer = errorLine(perLine ? QStringLiteral("caseSensitive、multiline、global、perLine 应是 true 或 false")
                                : QStringLiteral("caseSensitive、multiline、global 应是 true 或 false"));
    return std::nullopt;
}

} // namespace rw::JsonCommand
