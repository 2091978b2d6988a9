// robot-import check's words: a line as it is shown in a message, and the particulars of
// findings built from what the readers say.
#pragma once

#include <string>
#include <vector>

#include "assets/model.h"   // ModelPieceKind
#include "assets/texture.h" // BitmapReason
#include "check/kinds.h"

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// Why the viewer refuses an image: the kind of finding, and its particulars.
struct Refusal {
    FindingKind kind;
    std::vector<std::string> particulars;
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// What the reader takes a piece for, as a noun: "a vertex", "the end marker", "nothing".
const char *kindName(ModelPieceKind kind);

// The line shown in a message, quoted: at most 40 characters, without its line end, and a "?"
// for each character that cannot be shown.
std::string shownLine(const std::string &line);

// What the viewer does with a line longer than a piece whose first piece is of kind `kind`,
// when the first later piece that it takes for a record is of kind `restKind`: "takes only the
// first 126 for a face, and loses the rest".
std::string longLineText(ModelPieceKind kind, ModelPieceKind restKind);

// A number as "%.4g" writes it: "202", "0.5", "1.798e+308".
std::string fourDigits(double value);

// Why a face number does not name a stored record of a kind with `count` records in the file,
// or "" when it does.
std::string outOfRange(int number, int count, const char *plural);

// Why the viewer refuses an image, from the reader's reason; the particulars are from the
// header's sides and bits per pixel (0 when the header is short) and the length of the file.
Refusal refusal(BitmapReason reason, long long width, long long height, unsigned bits,
                long long length);
