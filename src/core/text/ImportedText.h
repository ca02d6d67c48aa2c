#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace rw {

// Text files the user opens or drops, in whatever encoding they come.

// Decodes a file's bytes: a UTF-8 or UTF-16 (LE/BE) byte-order mark decides the encoding and the whole
// file is decoded; without one, the bytes before the first zero byte are decoded as UTF-8 when they are
// valid UTF-8, else as GB18030.
QString decodeImported(QByteArrayView bytes);

// One guess of an imported file's encoding for its first screen and the whole of it, so that the text on
// screen keeps its encoding when the rest arrives. The beginning guesses when it tells: its bytes before a
// zero byte, less a character cut by the end of what was read, are UTF-8 or GB18030 as decodeImported
// would take them, when any of them is not ASCII. The whole is then decoded in that guess, except where
// its bytes prove it wrong: a beginning that is valid UTF-8 by chance is overruled by later bytes that are
// not UTF-8, and the whole is GB18030 (every byte kept). A beginning of plain ASCII, or with a byte-order
// mark, reads the same either way and leaves the guess to the whole. One file's worker uses it, not thread-safe.
class ImportDecoding final {
public:
    // The beginning of the file (see firstScreen), decoded as decodeImported does; makes the guess.
    QString decodeBeginning(QByteArrayView bytes);
    // All of the file's bytes, in the guess made from its beginning; without one, as decodeImported does.
    QString decodeWhole(QByteArrayView bytes) const;

private:
    enum class Guess { None, Utf8, Gb18030 };
    Guess m_guess = Guess::None;
};

// Reads and decodes the file at path (in decoding's guess, see ImportDecoding); nullopt with the reason in
// error when it is missing, refused (see readRegularFile) or can't be read.
std::optional<QString> readImportFile(const QString &path, QString *error = nullptr,
                                      const ImportDecoding &decoding = {});

} // namespace rw
