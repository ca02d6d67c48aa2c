/*
 * Reads one line of JSON into a QVariantMap with a small recursive-descent reader; quote writes a
 * string back. Reader keeps a position, a nesting depth and the first error. value looks at the
 * next character and hands off to object, array, string, a literal word or number, and each of
 * these advances the shared position. parseObject requires the line to start with "{", reads one
 * value and then accepts only whitespace after it; any failure returns the recorded message.
 */
#include "JsonLine.h"

#include "core/text/EscapedText.h"

#include <QVariantList>

namespace rw::JsonLine {

namespace {

// Arrays and objects nested deeper than this are refused: the reader recurses once per level, and so
// does freeing what it read. A line of the conversation needs two levels.
constexpr int kNestingLimit = 512;

class Reader final {
public:
    explicit Reader(QStringView in) : m_in(in) {}

    std::optional<QVariant> value() {
        skipSpace();
        if (m_pos >= m_in.size())
            return fail(QStringLiteral("意外的行尾"));
        const QChar c = m_in[m_pos];
        // Depth is raised around the nested call and lowered whether it succeeds or fails. The
        // check runs before the increment, so 512 levels are read and the 513th opening bracket is
        // refused.
        if (c == u'{' || c == u'[') {
            if (m_depth >= kNestingLimit)
                return fail(QStringLiteral("嵌套太深"));
            ++m_depth;
            std::optional<QVariant> nested = c == u'{' ? object() : array();
            --m_depth;
            return nested;
        }
        if (c == u'"') {
            const std::optional<QString> s = string();
            if (!s)
                return std::nullopt;
            return QVariant(*s);
        }
        if (word(u"true"))
            return QVariant(true);
        if (word(u"false"))
            return QVariant(false);
        // null becomes an invalid QVariant, which requestOptions treats like an absent key, so a
        // null flag gets its default.
        if (word(u"null"))
            return QVariant();
        // Anything else is tried as a number, so a character that no rule accepts fails there with
        // the unknown-value message.
        return number();
    }

    bool atEnd() {
        skipSpace();
        return m_pos >= m_in.size();
    }
    QString error() const { return m_error; }
    std::optional<QVariant> fail(const QString &why) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1（第 %2 个字符）").arg(why).arg(m_pos + 1);
        return std::nullopt;
    }

private:
    void skipSpace() {
        while (m_pos < m_in.size() &&
               (m_in[m_pos] == u' ' || m_in[m_pos] == u'\t' || m_in[m_pos] == u'\r' || m_in[m_pos] == u'\n'))
            ++m_pos;
    }

    // Matches by prefix only: "trueX" reads true, and the X then fails at the caller's separator
    // check.
    bool word(QStringView w) {
        if (m_in.mid(m_pos).startsWith(w)) {
            m_pos += w.size();
            return true;
        }
        return false;
    }

    std::optional<QVariant> object() {
        ++m_pos;
        QVariantMap map;
        skipSpace();
        // An empty object is handled before the loop, because the loop demands a member name; this
        // is also why {"a":1,} fails at the name check.
        if (m_pos < m_in.size() && m_in[m_pos] == u'}') {
            ++m_pos;
            return QVariant(map);
        }
        for (;;) {
            skipSpace();
            if (m_pos >= m_in.size() || m_in[m_pos] != u'"')
                return fail(QStringLiteral("这里应是成员名"));
            const std::optional<QString> key = string();
            if (!key)
                return std::nullopt;
            skipSpace();
            if (m_pos >= m_in.size() || m_in[m_pos] != u':')
                return fail(QStringLiteral("成员名后应是冒号"));
            ++m_pos;
            const std::optional<QVariant> v = value();
            if (!v)
                return std::nullopt;
            // A repeated key keeps its last value, since insert replaces.
            map.insert(*key, *v);
            skipSpace();
            if (m_pos < m_in.size() && m_in[m_pos] == u',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_in.size() && m_in[m_pos] == u'}') {
                ++m_pos;
                return QVariant(map);
            }
            return fail(QStringLiteral("这里应是逗号或右花括号"));
        }
    }

    std::optional<QVariant> array() {
        ++m_pos;
        QVariantList list;
        skipSpace();
        if (m_pos < m_in.size() && m_in[m_pos] == u']') {
            ++m_pos;
            return QVariant(list);
        }
        for (;;) {
            const std::optional<QVariant> v = value();
            if (!v)
                return std::nullopt;
            list << *v;
            skipSpace();
            if (m_pos < m_in.size() && m_in[m_pos] == u',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_in.size() && m_in[m_pos] == u']') {
                ++m_pos;
                return QVariant(list);
            }
            return fail(QStringLiteral("这里应是逗号或右方括号"));
        }
    }

    std::optional<QString> string() {
        ++m_pos;
        QString out;
        while (m_pos < m_in.size()) {
            const QChar c = m_in[m_pos++];
            if (c == u'"')
                return out;
            // Raw characters below 0x20, tab and newline included, are refused inside strings.
            if (c.unicode() < 0x20) {
                fail(QStringLiteral("字符串里的控制字符要写成转义"));
                return std::nullopt;
            }
            if (c != u'\\') {
                out += c;
                continue;
            }
            // A backslash at the very end breaks out to the unterminated-string failure.
            if (m_pos >= m_in.size())
                break;
            const QChar e = m_in[m_pos++];
            switch (e.unicode()) {
            case u'"':
            case u'\\':
            case u'/':
                out += e;
                break;
            case u'b':
                out += QChar(0x08);
                break;
            case u'f':
                out += QChar(0x0C);
                break;
            case u'n':
                out += QChar(0x0A);
                break;
            case u'r':
                out += QChar(0x0D);
                break;
            case u't':
                out += QChar(0x09);
                break;
            case u'u': {
                if (m_pos + 4 > m_in.size()) {
                    fail(QStringLiteral("\\u 后应有四位十六进制数"));
                    return std::nullopt;
                }
                bool ok = false;
                const uint code = m_in.mid(m_pos, 4).toUInt(&ok, 16);
                if (!ok) {
                    fail(QStringLiteral("\\u 后应有四位十六进制数"));
                    return std::nullopt;
                }
                m_pos += 4;
                out += QChar(char16_t(code)); // a lone surrogate stays as it is
                break;
            }
            default:
                fail(QStringLiteral("未知的转义"));
                return std::nullopt;
            }
        }
        fail(QStringLiteral("字符串没有结束"));
        return std::nullopt;
    }

    std::optional<QVariant> number() {
        const qsizetype from = m_pos;
        while (m_pos < m_in.size() && (m_in[m_pos].isDigit() || m_in[m_pos] == u'-' || m_in[m_pos] == u'+' ||
                                       m_in[m_pos] == u'.' || m_in[m_pos] == u'e' || m_in[m_pos] == u'E'))
            ++m_pos;
        bool ok = false;
        const double d = m_in.mid(from, m_pos - from).toDouble(&ok);
        if (!ok || m_pos == from)
            return fail(QStringLiteral("不认识的值"));
        return QVariant(d);
    }

    QStringView m_in;
    qsizetype m_pos = 0;
    int m_depth = 0;
    QString m_error;
};

} // namespace

QString quote(QStringView text) {
    return escapedText(text, JsonLineForm);
}

std::optional<QVariantMap> parseObject(QStringView line, QString *error) {
    Reader reader(line);
    reader.atEnd();
    // The first non-space character must be '{', so top-level arrays, strings and scalars are
    // refused before any parsing.
    if (line.trimmed().isEmpty() || line.trimmed().front() != u'{') {
        if (error)
            *error = QStringLiteral("不是 JSON 对象");
        return std::nullopt;
    }
    const std::optional<QVariant> v = reader.value();
    if (v && !reader.atEnd())
        reader.fail(QStringLiteral("对象之后还有内容"));
    if (!v || !reader.error().isEmpty()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return v->toMap();
}

} // namespace rw::JsonLine
