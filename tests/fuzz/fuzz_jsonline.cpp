// The command line's JSON: any string quoted and read back is the same string, a key or a value, in an
// object or an array; any line reads without a fault, to an object that writes and reads back the same or
// to an error that says why; --convert answers every line with an object of its own.
// Input: one byte of choices, the string, a zero byte, then the lines. Bits of the choices byte: 1 the
// string as raw UTF-16, 2 all the lines read as one line of raw UTF-16 too; the high four pick the target.

#include "FuzzInput.h"

#include "core/convert/ConvertCommand.h"
#include "core/convert/TargetDialect.h"
#include "core/convert/JsonLine.h"

#include <QBuffer>
#include <QByteArray>
#include <QVariantList>

#include <cmath>

using namespace rwfuzz;

namespace {

// Whether text holds a unit that a JSON line must not carry as itself.
bool hasBareUnit(QStringView quoted) {
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const char16_t u = quoted[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < quoted.size() && quoted[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (u < 0x20 || QChar::isSurrogate(u) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

void checkQuote(const QString &text) {
    const QString quoted = rw::JsonLine::quote(text);
    RW_FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == u'"' && quoted.back() == u'"');
    RW_FUZZ_CHECK(!hasBareUnit(quoted));

    // As a key, as a value, in an array, with the reader's blanks around; a later member of the same name
    // takes the key's place.
    const QString line = QStringLiteral(" {%1 : true,\t\"value\": %1,\"list\":[ %1 , %1 ] }\r\n").arg(quoted);
    QString error;
    const std::optional<QVariantMap> object = rw::JsonLine::parseObject(line, &error);
    RW_FUZZ_CHECK(object.has_value());
    const QVariant value = object->value(QStringLiteral("value"));
    RW_FUZZ_CHECK(value.typeId() == QMetaType::QString && value.toString() == text);
    const QVariantList list = object->value(QStringLiteral("list")).toList();
    RW_FUZZ_CHECK(list.size() == 2 && list[0].toString() == text && list[1].toString() == text);
    if (text == QStringLiteral("value") || text == QStringLiteral("list"))
        RW_FUZZ_CHECK(object->size() == 2);
    else
        RW_FUZZ_CHECK(object->size() == 3 && object->value(text) == QVariant(true));
}

// A value as a JSON writer would put it; numbers with every digit a double needs.
QString write(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("null");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QString:
        return rw::JsonLine::quote(value.toString());
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant &item : value.toList())
            items << write(item);
        return u'[' + items.join(u',') + u']';
    }
    case QMetaType::QVariantMap: {
        QStringList members;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            members << rw::JsonLine::quote(it.key()) + u':' + write(it.value());
        return u'{' + members.join(u',') + u'}';
    }
    default:
        RW_FUZZ_CHECK(!"a type the reader does not make");
        return {};
    }
}

bool allFinite(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Double:
        return std::isfinite(value.toDouble());
    case QMetaType::QVariantList:
        for (const QVariant &item : value.toList())
            if (!allFinite(item))
                return false;
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!allFinite(it.value()))
                return false;
        return true;
    }
    default:
        return true;
    }
}

void checkLine(QStringView line) {
    QString error;
    const std::optional<QVariantMap> object = rw::JsonLine::parseObject(line, &error);
    if (!object) {
        RW_FUZZ_CHECK(!error.isEmpty());
        return;
    }
    RW_FUZZ_CHECK(rw::JsonLine::parseObject(line, nullptr) == object);
    if (!allFinite(*object))
        return;
    const QString written = write(*object);
    const std::optional<QVariantMap> again = rw::JsonLine::parseObject(written, &error);
    RW_FUZZ_CHECK(again == object);
}

void checkConvert(QByteArrayView lines, const rw::TargetDialect &target) {
    QByteArray inBytes = lines.toByteArray();
    QBuffer in(&inBytes);
    QBuffer out, err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = rw::runConvertCommand(target.id, in, out, err);
    RW_FUZZ_CHECK(code == 0 || code == 1);
    RW_FUZZ_CHECK(err.data().isEmpty());

    // One answer for each line that is not blank.
    qsizetype asked = 0;
    for (QByteArray line : inBytes.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (!QString::fromUtf8(line).trimmed().isEmpty())
            ++asked;
    }
    const QByteArray written = out.data();
    RW_FUZZ_CHECK(written.isEmpty() || written.endsWith('\n'));
    const QList<QByteArray> answers = written.isEmpty() ? QList<QByteArray>() : written.chopped(1).split('\n');
    RW_FUZZ_CHECK(answers.size() == asked);
    for (const QByteArray &bytes : answers) {
        const QString answer = QString::fromUtf8(bytes);
        RW_FUZZ_CHECK(answer.toUtf8() == bytes);
        QString error;
        const std::optional<QVariantMap> object = rw::JsonLine::parseObject(answer, &error);
        RW_FUZZ_CHECK(object.has_value());
        RW_FUZZ_CHECK(object->value(QStringLiteral("warnings")).typeId() == QMetaType::QVariantList);
        if (object->contains(QStringLiteral("error")))
            RW_FUZZ_CHECK(object->value(QStringLiteral("error")).typeId() == QMetaType::QString);
        else
            RW_FUZZ_CHECK(object->value(QStringLiteral("pattern")).typeId() == QMetaType::QString);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t choices = input.byte();
    // A field ends at a zero byte: the NUL unit comes in between two copies.
    const QString text = input.text(choices & 1);
    checkQuote(text);
    checkQuote(text + QChar(u'\0') + text);
    const QByteArrayView lines = input.rest();

    for (const QByteArray &line : lines.toByteArray().split('\n'))
        checkLine(QString::fromUtf8(line));
    if (choices & 2) {
        // All of it as UTF-16LE units, zero bytes included.
        QString units(lines.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < units.size(); ++i)
            units[i] = QChar(char16_t(std::uint8_t(lines[2 * i]) | std::uint8_t(lines[2 * i + 1]) << 8));
        checkLine(units);
    }

    const auto targets = rw::convertTargets();
    checkConvert(lines, targets[(choices >> 4) % targets.size()]);
    return 0;
}
