#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace rw::debugger {

// A count as the window writes it: 10,000,000.
inline QString number(std::uint64_t n) {
    return QLocale::c().toString(qulonglong(n));
}

// A piece of text on one line of a label or a cell: cut after this many characters, line breaks as ↵.
constexpr qsizetype kShownTextMax = 120;

inline QString shown(QStringView text) {
    QString out = text.size() > kShownTextMax ? text.first(kShownTextMax).toString() + QStringLiteral("…")
                                              : text.toString();
    out.replace(QStringLiteral("\r\n"), QStringLiteral("↵"));
    out.replace(u'\n', QStringLiteral("↵"));
    out.replace(u'\r', QStringLiteral("↵"));
    return out;
}

} // namespace rw::debugger
