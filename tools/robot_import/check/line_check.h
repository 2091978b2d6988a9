// robot-import check of the model file, line by line: what the viewer's reader did with each
// piece of a line (counts, the end marker, lines it cuts, ignores or misreads), gathered for
// the checks of what it stored.
#pragma once

#include <string>
#include <vector>

#include "assets/model.h" // ModelPieceKind, faceCapacity
#include "check/pieces.h" // ModelPiece
#include "check/report.h"

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// A piece of a line as the reader reported it, with a copy of its text as the reader sees it
// (up to its first NUL byte).
struct Piece {
    ModelPiece reported;
    std::string text;
};

// What check gathers from the reader's reports of one model file.
struct ModelPass {
    Report *report = nullptr;
    std::string file;
    // The pieces of the line being read, and its number.
    std::vector<Piece> pieces;
    long line = 0;
    // By kind: the records that the reader counted, the highest number that it stored, and
    // whether it left any out.
    int counts[pieceFace + 1] = {};
    int lastStored[pieceFace + 1] = {};
    bool dropped[pieceFace + 1] = {};
    // The line of the end marker; 0 while there is none.
    long endLine = 0;
    // By face number (entry 0 unused): the line of each stored face, and whether its line was
    // already reported as written wrongly (so that its numbers are not reported again).
    std::vector<long> faceLine = std::vector<long>(faceCapacity, 0);
    std::vector<bool> faceReported = std::vector<bool>(faceCapacity, false);
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Takes a piece that the reader reports: what it was taken for, and, at the end of its line,
// the line's findings.
void takePiece(const ModelPiece *reported, void *context);

// Checks the line whose pieces the reader has reported, and forgets them.
void checkLine(ModelPass &pass);

// Reports the lines after the end marker that the reader would have taken for records, had it
// read them.
void checkAfterEnd(ModelPass &pass, const std::string &path);
