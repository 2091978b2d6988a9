// robot-import check's words: what the viewer does with a file, a line as it is shown in a
// message, and the texts built from what the readers say.
#pragma once

#include <string>
#include <utility>

#include "assets/model.h"   // ModelPieceKind
#include "assets/texture.h" // BitmapReason

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// What the viewer does with an image it refuses, and with a model file it gets nothing from.
constexpr const char *quitsText =
    "the viewer ends at start-up, before it draws anything, without a message (exit status 0)";
constexpr const char *noRobotText = "the viewer shows the room without a robot";

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// What the reader takes a piece for, as a noun: "a vertex", "the end marker", "nothing".
const char *kindName(ModelPieceKind kind);

// The line shown in a message, quoted: at most 40 characters, without its line end, and a "?"
// for each character that cannot be shown.
std::string quoted(const std::string &line);

// What the viewer makes of a line longer than a piece whose first piece is of kind `kind`,
// when the first later piece that it takes for a record is of kind `restKind`.
std::string longLineText(ModelPieceKind kind, ModelPieceKind restKind);

// Why a face number does not name a stored record of a kind with `count` records in the file,
// or "" when it does.
std::string outOfRange(int number, int count, const char *plural);

// The tag and the words for why the viewer refuses an image, from the reader's reason; the
// numbers in the words are the header's sides and bits per pixel (0 when the header is short)
// and the length of the file.
std::pair<std::string, std::string> refusal(BitmapReason reason, long long width, long long height,
                                            unsigned bits, long long length);
