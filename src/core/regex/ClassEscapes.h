#pragma once

#include <span>

namespace rw {

// The units of \d, \w and \s as the engine reads them: ASCII only, whatever the options. Every reader of
// the three (the syntax tree, the cost analysis, the converter) takes them from here.
struct ClassEscapeRange {
    char16_t first;
    char16_t last;
};

inline constexpr ClassEscapeRange kDigitUnits[] = {{u'0', u'9'}};
inline constexpr ClassEscapeRange kWordUnits[] = {{u'0', u'9'}, {u'A', u'Z'}, {u'_', u'_'}, {u'a', u'z'}};
inline constexpr ClassEscapeRange kSpaceUnits[] = {{u'\t', u'\r'}, {u' ', u' '}};

// The sorted ranges of \d, \w or \s for its letter in either case; \D, \W and \S match their complement.
constexpr std::span<const ClassEscapeRange> classEscapeRanges(char16_t letter) {
    switch (letter | 0x20) {
    case u'd':
        return kDigitUnits;
    case u'w':
        return kWordUnits;
    default:
        return kSpaceUnits;
    }
}

// Whether the lower-case escape of letter (d, w or s) matches unit.
constexpr bool inClassEscape(char16_t letter, char16_t unit) {
    for (const ClassEscapeRange &r : classEscapeRanges(letter)) {
        if (unit >= r.first && unit <= r.last)
            return true;
    }
    return false;
}

} // namespace rw
