#pragma once

#include "core/regex/ClassEscapes.h"

#include <QChar>

#include <array>
#include <cstdint>
#include <vector>

// The converter's sets of units: what a class or an escape of ours matches, before it is written for a
// target.
namespace rw::conversion {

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

struct Range {
    char32_t first;
    char32_t last;
};

// A set of UTF-16 units, one bit each; read back as sorted, disjoint ranges a word at a time, so a class
// over a large block costs little.
class UnitSet final {
public:
    void add(char32_t first, char32_t last) {
        for (char32_t c = first; c <= last;) {
            if (c % 64 == 0 && last - c >= 63) {
                m_words[c / 64] = ~Word(0);
                c += 64;
            } else {
                add(c);
                ++c;
            }
        }
    }
    void add(char32_t c) { m_words[c / 64] |= Word(1) << (c % 64); }
    bool contains(char32_t c) const { return c <= LastUnit && (m_words[c / 64] >> (c % 64) & 1); }
    void addAll(const UnitSet &other) {
        for (std::size_t i = 0; i < Words; ++i)
            m_words[i] |= other.m_words[i];
    }
    UnitSet complement() const {
        UnitSet out;
        for (std::size_t i = 0; i < Words; ++i)
            out.m_words[i] = ~m_words[i];
        return out;
    }
    bool anySurrogate() const {
        for (std::size_t i = SurrogateFirst / 64; i <= SurrogateLast / 64; ++i) {
            if (m_words[i])
                return true;
        }
        return false;
    }
    bool allSurrogates() const {
        for (std::size_t i = SurrogateFirst / 64; i <= SurrogateLast / 64; ++i) {
            if (~m_words[i])
                return false;
        }
        return true;
    }
    std::vector<Range> ranges() const {
        std::vector<Range> out;
        bool open = false;
        char32_t first = 0;
        for (std::size_t i = 0; i < Words; ++i) {
            const Word w = m_words[i];
            if ((w == 0 && !open) || (w == ~Word(0) && open))
                continue;
            for (int b = 0; b < 64; ++b) {
                const bool set = w >> b & 1;
                const char32_t c = char32_t(i * 64 + std::size_t(b));
                if (set && !open) {
                    open = true;
                    first = c;
                } else if (!set && open) {
                    open = false;
                    out.push_back({first, c - 1});
                }
            }
        }
        if (open)
            out.push_back({first, LastUnit});
        return out;
    }

private:
    using Word = std::uint64_t;
    static constexpr std::size_t Words = 0x10000 / 64;
    std::array<Word, Words> m_words{};
};

// The units of \d, \w or \s (\D, \W, \S: the rest) as our dialect defines them.
inline UnitSet escapeUnits(char16_t letter) {
    UnitSet set;
    for (const ClassEscapeRange &r : classEscapeRanges(letter))
        set.add(r.first, r.last);
    return QChar::isUpper(letter) ? set.complement() : set;
}

// Code points a target folds together with an ASCII letter although we never do (ſ and s, the Kelvin
// sign and k): under a target's Unicode case folding such a letter must be matched with case folding off.
inline bool foldsAcrossAscii(char32_t c) {
    return c == U'k' || c == U'K' || c == U's' || c == U'S' || c == 0x017F || c == 0x212A;
}

} // namespace rw::conversion
