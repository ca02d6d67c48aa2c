#include "TextOffsets.h"

#include <algorithm>

namespace rw {

TextOffsets::TextOffsets(QStringView engineText) {
    const char16_t *units = engineText.utf16();
    const qsizetype size = engineText.size();
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (units[i] == u'\r' && units[i + 1] == u'\n') {
            m_pairs.push_back(std::uint32_t(i));
            ++i;
        }
    }
}

qsizetype TextOffsets::toBox(qsizetype offset) const {
    // Every pair whose "\r" lies before offset is one unit shorter in the box: the "\n" of a pair offset
    // points into counts too, so that offset lands on the break.
    const auto before =
        std::lower_bound(m_pairs.begin(), m_pairs.end(), std::uint64_t(std::max<qsizetype>(offset, 0)),
                         [](std::uint32_t pair, std::uint64_t at) { return pair < at; });
    return offset - (before - m_pairs.begin());
}

qsizetype TextOffsets::toEngine(qsizetype position) const {
    // The i-th pair stands at box position pairs[i] - i, which ascends with i: count the pairs before
    // position, each one unit longer in the engine's text.
    qsizetype lo = 0;
    qsizetype hi = qsizetype(m_pairs.size());
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (qsizetype(m_pairs[std::size_t(mid)]) - mid < position)
            lo = mid + 1;
        else
            hi = mid;
    }
    return position + lo;
}

} // namespace rw
