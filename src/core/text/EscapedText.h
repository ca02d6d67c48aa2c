#pragma once

#include <QString>
#include <QStringView>

namespace rw {

// How escapedText() writes a string. Every form writes backslash, tab, line feed and carriage return as
// \\ \t \n \r, and the other C0 controls, U+2028, U+2029 and unpaired surrogates as hex escapes, so that
// the text stays on one line and comes back exactly (Qt's own JSON writer turns a lone surrogate into
// U+FFFD); a surrogate pair and everything else is written as itself.
struct EscapeForm {
    // A JSON string: between double quotes, '"' escaped too, hex escapes as \u00xx in lower case.
    // Otherwise bare text for a person to read: hex escapes as \xXX and \uXXXX in upper case.
    bool json = true;
    // U+FEFF as an escape too: Qt's JSON reader drops one that begins a string, taking it for a
    // byte-order mark.
    bool byteOrderMark = false;
    // U+007F..U+009F as escapes too, which a terminal would take as controls.
    bool c1Controls = false;
};

// A string on a line of the command line's JSON conversation (read back by JsonLine).
inline constexpr EscapeForm JsonLineForm{true, false, false};
// A string in a file that Qt's JSON reader reads back.
inline constexpr EscapeForm JsonFileForm{true, true, false};
// A field of a printed report line.
inline constexpr EscapeForm ReportForm{false, false, true};

// text written in form.
QString escapedText(QStringView text, EscapeForm form);

} // namespace rw
