#pragma once

#include "core/regex/UnitSet.h"

// The converter's view of units and code points.
namespace rw::conversion {

using Range = UnitSet::Range;

constexpr char32_t LastUnit = 0xFFFF;
constexpr char32_t LastCodePoint = 0x10FFFF;
constexpr char32_t SurrogateFirst = 0xD800;
constexpr char32_t SurrogateLast = 0xDFFF;

inline bool isSurrogate(char32_t c) {
    return c >= SurrogateFirst && c <= SurrogateLast;
}

inline bool isAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// Code points a target folds together with an ASCII letter although we never do (ſ and s, the Kelvin
// sign and k): under a target's Unicode case folding such a letter must be matched with case folding off.
inline bool foldsAcrossAscii(char32_t c) {
    return c == U'k' || c == U'K' || c == U's' || c == U'S' || c == 0x017F || c == 0x212A;
}

} // namespace rw::conversion
