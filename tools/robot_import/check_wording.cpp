// robot-import check's words: the texts built from what the viewer's readers say.
#include "check_wording.h"

#include <algorithm>
#include <cctype>

#include "robot_import.h" // counted, withCommas

// pieceIgnored, and any value the switch does not name, reads as "nothing".
const char *kindName(ModelPieceKind kind) {
    switch (kind) {
    case pieceEndMarker: return "the end marker";
    case pieceVertex: return "a vertex";
    case pieceTextureVertex: return "a texture vertex";
    case pieceNormal: return "a normal";
    case pieceFace: return "a face";
    case pieceIgnored: break;
    }
    return "nothing";
}

std::string quoted(const std::string &line) {
    std::string text;
    // Reading stops at the first CR or LF, so only the first line of the text is shown.
    for (const char c : line) {
        if (c == '\r' || c == '\n') {
            break;
        }
        text += std::isprint(static_cast<unsigned char>(c)) != 0 ? c : '?';
    }
    // A longer text keeps its first 37 characters plus "...", so it is exactly 40: a 50-character
    // line shows 37 characters and then "...".
    if (text.size() > 40) {
        text.replace(37, std::string::npos, "...");
    }
    return "\"" + text + "\"";
}

std::string longLineText(ModelPieceKind kind, ModelPieceKind restKind) {
    // The piece length is lineReadLimit - 1.
    const std::string piece = std::to_string(lineReadLimit - 1);
    const std::string longer = "the line is longer than " + piece + " characters: the viewer ";
    // There are three cases: the first piece is a record and the rest are ignored; the first piece
    // is a record and a later piece is another record; or the first piece is ignored and only a
    // later piece is taken.
    if (kind != pieceIgnored && restKind == pieceIgnored) {
        return longer + "takes only the first " + piece + " for " + kindName(kind) +
               ", and loses the rest";
    }
    if (kind != pieceIgnored) {
        return longer + "takes the first " + piece + " for " + kindName(kind) +
               ", and a later piece for " + kindName(restKind) + " of its own";
    }
    return longer + "cuts it in pieces of " + piece + ", and takes a later piece for " +
           kindName(restKind);
}

std::string outOfRange(int number, int count, const char *plural) {
    // The checks run in order, so each number gets one reason. A number past both the viewer's
    // capacity and the file's count is blamed on the capacity. With count 3, number 5 gives
    // "number 5 is beyond the 3 ... in the file".
    if (number < 0) {
        return "number " + std::to_string(number) +
               " is negative, and relative numbers are not taken";
    }
    if (number == 0) {
        return "number 0 names none (numbers count from 1)";
    }
    // clampedEntry changes only numbers the viewer cannot hold, and capacity - 1 of them are
    // usable.
    if (clampedEntry(number) != number) {
        return "number " + withCommas(number) + " is beyond the " + withCommas(vertexCapacity - 1) +
               " " + plural + " the viewer holds";
    }
    if (number > count) {
        return "number " + withCommas(number) + " is beyond the " + withCommas(count) + " " +
               plural + " in the file";
    }
    return "";
}

std::pair<std::string, std::string> refusal(BitmapReason reason, long long width, long long height,
                                            unsigned bits, long long length) {
    const std::string sides = std::to_string(width) + " x " + std::to_string(height);
    // The result is clamped at 0, so a file shorter than the header reports no pixel bytes rather
    // than a negative count.
    const long long pixelBytes = std::max(0LL, length - bitmapHeaderSize);
    switch (reason) {
    case bitmapShortHeader:
        return {"short-header", "the file is " + counted(length, "byte", "bytes") +
                                    " long, shorter than the " + std::to_string(bitmapHeaderSize) +
                                    "-byte header"};
    case bitmapWrongBits:
        return {"bits",
                "the image has " + std::to_string(bits) + " bits a pixel; the viewer takes only " +
                    std::to_string(bitmapBitsPerPixel) + " (robot-import texture writes that)"};
    case bitmapBadSides:
        // Only a negative height with a positive width gets the rows-from-the-top wording; width 4
        // and height -2 read "4 x -2". Any other pair falls to the generic text.
        return {"sides", height < 0 && width > 0
                             ? "the image's height is negative (" + sides +
                                   ": rows stored from the top), which the viewer does not take"
                             : "the image's sides, " + sides + ", are not both positive"};
    case bitmapTooLarge:
        return {"too-large",
                "the image's pixel data, " + sides + " x 3 bytes, is more than the viewer reads"};
    case bitmapShortPixels:
        return {"short-pixels", "the file holds " + withCommas(pixelBytes) +
                                    " bytes of pixels after the header, fewer than the " + sides +
                                    " x 3 = " + withCommas(width * height * 3) + " it needs"};
    case bitmapLengthUnknown: return {"no-length", "its length cannot be known"};
    case bitmapNoMemory:
        return {"no-memory",
                "there is not enough memory for its " + sides + " x 3 bytes of pixels"};
    case bitmapReadFailed:
        return {"read-failed", "its pixels could not all be read (did it change meanwhile?)"};
    // bitmapAccepted, and any reason not named, yields the "image-missing" pair.
    case bitmapAccepted: break;
    }
    return {"image-missing", "cannot be opened"};
}
