#pragma once

#include "ClassEscapes.h"

#include <QChar>

#include <array>
#include <cstdint>
#include <vector>

namespace rw {

// A set of UTF-16 units, one bit each; read back as sorted, disjoint ranges a word at a time, so a class
// over a large block costs little. The translator gathers a class's case variants in one, the converter
// every class it writes.
class UnitSet final {
public:
    struct Range {
        char32_t first;
        char32_t last;
    };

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
    bool contains(char32_t c) const { return c <= 0xFFFF && (m_words[c / 64] >> (c % 64) & 1); }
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
        for (std::size_t i = 0xD800 / 64; i <= 0xDFFF / 64; ++i) {
            if (m_words[i])
                return true;
        }
        return false;
    }
    bool allSurrogates() const {
        for (std::size_t i = 0xD800 / 64; i <= 0xDFFF / 64; ++i) {
            if (~m_words[i])
                return false;
        }
        return true;
    }
    // The units of \d, \w or \s (\D, \W, \S: the rest) as our dialect defines them.
    static UnitSet ofClassEscape(char16_t letter) {
        UnitSet set;
        for (const ClassEscapeRange &r : classEscapeRanges(letter))
            set.add(r.first, r.last);
        return QChar::isUpper(letter) ? set.complement() : set;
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
            out.push_back({first, 0xFFFF});
        return out;
    }

private:
    using Word = std::uint64_t;
    static constexpr std::size_t Words = 0x10000 / 64;
    std::array<Word, Words> m_words{};
};

} // namespace rw
