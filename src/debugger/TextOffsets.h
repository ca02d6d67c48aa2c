#pragma once

#include <QStringView>
#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace rw {

// Where a text box and the engine count one text differently: the engine's text holds a line break as
// "\r\n", the box as one position (a lone "\r" or "\n" is one unit in both). Made from the engine's text in
// one pass (on a worker for a big one); it keeps one number per "\r\n", never the text.
class TextOffsets final {
public:
    TextOffsets() = default;
    explicit TextOffsets(QStringView engineText);

    // The box position of an engine offset; an offset between the "\r" and the "\n" is the break's place.
    qsizetype toBox(qsizetype offset) const;
    // The engine offset of a box position.
    qsizetype toEngine(qsizetype position) const;

private:
    // Engine offsets of the "\r" of each "\r\n", ascending.
    std::vector<std::uint32_t> m_pairs;
};

} // namespace rw
