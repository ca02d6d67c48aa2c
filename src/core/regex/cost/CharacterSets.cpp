// Sets of UTF-16 units as the engine reads them, and the alphabet the automaton's sets cut.
#include "CharacterSets.h"

#include "core/regex/CaseFolding.h"
#include "core/regex/ClassEscapes.h"

#include <QChar>

#include <algorithm>

namespace rw::cost {

// Sorts by start, then merges ranges that overlap or touch: {5,9},{1,3},{4,4} becomes {1,9}.
Ranges normalised(Ranges r) {
    std::sort(r.begin(), r.end());
    Ranges out;
    for (const auto &[lo, hi] : r) {
        if (!out.empty() && lo <= out.back().second + 1)
            out.back().second = std::max(out.back().second, hi);
        else
            out.push_back({lo, hi});
    }
    return out;
}

// Takes sorted, disjoint ranges and returns the gaps between them in 0..0xFFFF: {10,20} gives
// {0,9} and {21,0xFFFF}, and empty input gives the whole range.
Ranges complement(const Ranges &r) {
    Ranges out;
    int next = 0;
    for (const auto &[lo, hi] : r) {
        if (lo > next)
            out.push_back({next, lo - 1});
        next = hi + 1;
    }
    // next passes 0xFFFF only when the last range ends there, and then no tail is added.
    if (next <= 0xFFFF)
        out.push_back({next, 0xFFFF});
    return out;
}

Ranges escapeSet(char16_t letter) {
    Ranges r;
    for (const ClassEscapeRange &e : classEscapeRanges(letter))
        r.push_back({e.first, e.last});
    return QChar::isUpper(letter) ? complement(r) : r;
}

Ranges folded(const Ranges &r) {
    Ranges out = r;
    for (const auto &[lo, hi] : r) {
        // ASCII letters gain their partner 32 apart, so {'a','c'} also gains 'A', 'B' and 'C'.
        for (int c = std::max(lo, int('A')); c <= std::min(hi, int('Z')); ++c)
            out.push_back({c + 32, c + 32});
        for (int c = std::max(lo, int('a')); c <= std::min(hi, int('z')); ++c)
            out.push_back({c - 32, c - 32});
        // Beyond ASCII, only ranges small enough to walk (a class of a whole script is left as it is).
        if (hi - lo < 4096) {
            // Starts at 0x80 because ASCII letters were handled by the two loops above.
            for (int c = std::max(lo, 0x80); c <= hi; ++c) {
                for (char16_t v : CaseFolding::variants(char16_t(c)))
                    out.push_back({v, v});
            }
        }
    }
    return normalised(std::move(out));
}

Alphabet::Alphabet(const std::vector<Ranges> &sets) {
    // Each range's start and one past its end become cuts, so every set holds a class whole or not
    // at all: sets a..z and m..p give the five classes 0..'`', a..l, m..p, q..z and '{'..0xFFFF.
    std::vector<int> cuts{0, 0x10000};
    for (const Ranges &r : sets) {
        for (const auto &[lo, hi] : r) {
            cuts.push_back(lo);
            cuts.push_back(hi + 1);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        classes.push_back({cuts[i], cuts[i + 1] - 1});
    const std::size_t words = (classes.size() + 63) / 64;
    for (const Ranges &r : sets) {
        std::vector<std::uint64_t> b(words, 0);
        for (std::size_t c = 0; c < classes.size(); ++c) {
            // Testing a class's first unit is enough, since no set starts or ends inside a class.
            const int u = classes[c].first;
            if (std::any_of(r.begin(), r.end(), [u](const auto &x) { return u >= x.first && u <= x.second; }))
                b[c / 64] |= std::uint64_t(1) << (c % 64);
        }
        bits.push_back(std::move(b));
    }
    for (const auto &[lo, hi] : classes) {
        char16_t pick = char16_t(lo);
        // The sample prefers a lowercase letter, then a digit, an uppercase letter, other
        // printable ASCII and space, else the class's first unit.
        for (const auto &[a, z] : {std::pair{'a', 'z'}, {'0', '9'}, {'A', 'Z'}, {'!', '~'}, {' ', ' '}}) {
            const int from = std::max(lo, int(a)), to = std::min(hi, int(z));
            if (from <= to) {
                pick = char16_t(from);
                break;
            }
        }
        sample.push_back(pick);
    }
    takers.assign(classes.size(), 0);
    // takers counts, for each class, how many sets from the third on hold it; the first two sets
    // are left out.
    for (std::size_t s = 2; s < bits.size(); ++s) {
        for (std::size_t c = 0; c < classes.size(); ++c)
            takers[c] += int(bits[s][c / 64] >> (c % 64) & 1);
    }
}

// Among the classes in the bits shared() gives for these states, picks the sample of the class the
// fewest sets take, preferring readable ASCII and then lowercase on a tie; 0 when no class is
// shared.
char16_t Alphabet::common(std::span<const int> states) const {
    char16_t best = 0;
    int bestTakers = 0;
    const auto readable = [](char16_t u) { return u >= ' ' && u <= '~'; };
    for (std::size_t w = 0; w < words(); ++w) {
        const std::uint64_t m = shared(states, w);
        for (std::size_t c = w * 64; m && c < std::min(classes.size(), w * 64 + 64); ++c) {
            if (!(m >> (c % 64) & 1))
                continue;
            const char16_t u = sample[c];
            const int t = takers[c];
            if (best == 0 || t < bestTakers || (t == bestTakers && readable(u) && !readable(best)) ||
                (t == bestTakers && QChar::isLower(u) && !QChar::isLower(best))) {
                best = u;
                bestTakers = t;
            }
        }
    }
    return best;
}

} // namespace rw::cost
