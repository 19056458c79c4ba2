#pragma once
// The pieces the text-file routines read and write files in, for their
// tests: the usual size, and sizes small enough that every case is cut at
// every place (a CR LF, a UTF-8 sequence, a UTF-16 unit or surrogate pair
// between two pieces), as a long text is.
#include "base/TextFileEncoding.h"

namespace testutil {

inline constexpr qint64 kTextPieceSizes[] = {0, 1, 2, 3, 5};

// The piece size for a scope, the usual one after it.
struct TextPieceSize
{
    explicit TextPieceSize(qint64 bytes) { SetTextFilePieceBytes(bytes); }
    ~TextPieceSize() { SetTextFilePieceBytes(0); }
    TextPieceSize(const TextPieceSize&) = delete;
    TextPieceSize& operator=(const TextPieceSize&) = delete;
};

} // namespace testutil
