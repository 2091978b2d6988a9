// robot-import check's reading of a model file, piece by piece, with the viewer's own step.
#include "check/pieces.h"

#include <algorithm>
#include <cstring>

#include "assets/file_length.h"

ModelReadEnd readModelPieces(int slot, FILE *file,
                             void (*report)(const ModelPiece *piece, void *context),
                             void *context) {
    if (slot < 0 || slot >= modelSlotCount) {
        return modelFileEnd;
    }
    clearModel(slot);
    // The reader's own loop (readModel), which counts the bytes and lines besides.
    long long left = fileBytesLeft(file);
    if (left < 0) {
        return modelLengthUnknown;
    }
    in = file;
    ModelPiece piece = {};
    piece.line = 1;
    // The piece as read, before the face scan rewrites radek.
    char text[lineBufferSize];
    while (err == 0 && left > 0) {
        // The bytes of the piece, NUL bytes included: how far fgets moved in the file (whose
        // length is known, so that it has a position), within the bounds of the line buffer.
        const long before = std::ftell(in);
        if (std::fgets(radek, lineReadLimit, in) == nullptr) {
            break;
        }
        left -= modelPieceBytes(radek);
        piece.bytes = static_cast<int>(
            std::clamp(std::ftell(in) - before, 1L, static_cast<long>(lineReadLimit - 1)));
        std::memcpy(text, radek, static_cast<size_t>(piece.bytes) + 1);
        piece.text = text;
        piece.lineEnds = text[piece.bytes - 1] == '\n';
        static_cast<ModelRecord &>(piece) = takeRecord(slot);
        report(&piece, context);
        piece.pieceInLine = piece.lineEnds ? 0 : piece.pieceInLine + 1;
        piece.line += piece.lineEnds ? 1 : 0;
    }
    in = nullptr;
    return err == 1 ? modelEndMarker : modelFileEnd;
}
