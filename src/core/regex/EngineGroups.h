#pragma once

#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rw {

// The pattern's own groups out of PCRE2's offsets (pairs, group 0 first), where the translation wrote a
// group more than once (copies as PatternTranslator::Result::groupCopies has them: the last copy set is the
// group's value). setPairs: how many pairs of ovector are valid (PCRE2's capture_top in a callout); the
// rest count as unset. Returns ovector itself when there are no copies and every pair is valid, else
// scratch, filled with (groups + 1) pairs.
inline const std::size_t *patternGroups(const std::size_t *ovector, std::size_t setPairs,
                                        const std::vector<std::vector<int>> &copies, std::size_t groups,
                                        std::vector<std::size_t> &scratch) {
    constexpr std::size_t unset = ~std::size_t(0);
    if (copies.empty() && setPairs > groups)
        return ovector;
    scratch.assign(2 * (groups + 1), unset);
    scratch[0] = ovector[0];
    scratch[1] = ovector[1];
    const auto pair = [&](std::size_t pcreGroup, std::size_t g) {
        if (pcreGroup >= setPairs || ovector[2 * pcreGroup] == unset)
            return false;
        scratch[2 * g] = ovector[2 * pcreGroup];
        scratch[2 * g + 1] = ovector[2 * pcreGroup + 1];
        return true;
    };
    for (std::size_t g = 1; g <= groups; ++g) {
        if (copies.empty()) {
            pair(g, g);
            continue;
        }
        const std::vector<int> &mine = copies[g - 1];
        for (auto c = mine.rbegin(); c != mine.rend(); ++c) {
            if (pair(std::size_t(*c), g))
                break;
        }
    }
    return scratch.data();
}

// The translation's own callouts: each fails an iteration of a repeat that has not moved since its hidden
// group marked where it began (see PatternTranslator::Result::emptyIterationGroups); a positive return
// makes PCRE2 backtrack. PCRE2's automatic callouts are number 255, which the translation never uses.
constexpr std::uint32_t kAutomaticCallout = 255;
inline int rejectEmptyIteration(const pcre2_callout_block *block, const std::vector<int> &groups) {
    const std::uint32_t k = block->callout_number;
    if (k == 0 || k > groups.size())
        return 0;
    const std::uint32_t group = std::uint32_t(groups[k - 1]);
    if (group >= block->capture_top)
        return 0;
    return block->offset_vector[2 * group] == block->current_position ? 1 : 0;
}

} // namespace rw
