// robot-import check's reading of a model file, piece by piece, with the viewer's own step.
#include "model_pieces.h"

#include <cstring>

#include "assets/file_length.h"

namespace {

// The bytes that fgets put in radek, NUL bytes included, when radek was filled with non-zero
// bytes before: the terminating zero that it wrote is the last zero in the buffer.
int bytesRead() {
    int last = lineReadLimit - 1;
    while (last > 1 && radek[last] != '\0') {
        last--;
    }
    return last;
}

} // namespace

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
        std::memset(radek, '\n', sizeof radek);
        if (std::fgets(radek, lineReadLimit, in) == nullptr) {
            break;
        }
        left -= modelPieceBytes(radek);
        piece.bytes = bytesRead();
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
