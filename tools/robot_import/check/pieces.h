// robot-import check's reading of a model file: the viewer's own reader, taking each piece of a
// line into the store as it does at start-up, with what check needs to know of every piece
// beside what the reader did with it: where it is in the file, and the bytes read for it.
#pragma once

#include <cstdio>

#include "assets/model.h" // ModelRecord, takeRecord, the store

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// One piece of a line, as the reader read it and took it into the store. Lines are read in
// pieces of at most lineReadLimit - 1 bytes; the piece that holds a line's newline ends it.
struct ModelPiece : ModelRecord {
    // The file's line that the piece is part of, from 1, and the number of pieces of that line
    // before it, from 0.
    long line;
    int pieceInLine;
    // The piece as read, zero-terminated (the reader sees it up to its first NUL byte), and the
    // bytes read from the file for it, NUL bytes and the newline included: 1 to
    // lineReadLimit - 1.
    const char *text;
    int bytes;
    // Whether the piece ends with its line's newline.
    bool lineEnds;
};

// How a reading ended.
enum ModelReadEnd {
    modelEndMarker,     // at the end marker
    modelFileEnd,       // at the end of the file (or a read error), without an end marker
    modelLengthUnknown, // nothing was read: the file's length cannot be known
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Reads an open model file into `slot` exactly as readModel does, and hands `report` each piece
// that it reads, with `context`, right after taking the piece into the store; tells how the
// reading ended. A slot out of range reads nothing and gives modelFileEnd. Does not close the
// file.
ModelReadEnd readModelPieces(int slot, FILE *file,
                             void (*report)(const ModelPiece *piece, void *context), void *context);
