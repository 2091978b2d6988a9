// robot-import check's words: the particulars built from what the viewer's readers say.
#include "check/wording.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "messages.h" // counted, withCommas

// pieceIgnored, and any value outside the listed cases, falls out of the switch to "nothing".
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

// Stops at the first carriage return or newline and shows each unprintable byte as '?'. Text over
// 40 characters is cut to 37 plus "...", so a shown line is at most 42 characters with its quotes.
std::string shownLine(const std::string &line) {
    std::string text;
    for (const char c : line) {
        if (c == '\r' || c == '\n') {
            break;
        }
        text += std::isprint(static_cast<unsigned char>(c)) != 0 ? c : '?';
    }
    if (text.size() > 40) {
        text.replace(37, std::string::npos, "...");
    }
    return "\"" + text + "\"";
}

// Words what the reader does with a line longer than one piece (lineReadLimit - 1 bytes): kind is
// what the first piece was taken for, and restKind is what a later piece was taken for. When both
// are pieceIgnored, the last branch names restKind as "nothing".
std::string longLineText(ModelPieceKind kind, ModelPieceKind restKind) {
    const std::string piece = std::to_string(lineReadLimit - 1);
    if (kind != pieceIgnored && restKind == pieceIgnored) {
        return "takes only the first " + piece + " for " + kindName(kind) + ", and loses the rest";
    }
    if (kind != pieceIgnored) {
        return "takes the first " + piece + " for " + kindName(kind) + ", and a later piece for " +
               kindName(restKind) + " of its own";
    }
    return "cuts it in pieces of " + piece + ", and takes a later piece for " + kindName(restKind);
}

// %.4g keeps four significant digits, so 202.37 shows as "202.4" and 12346 as "1.235e+04".
std::string fourDigits(double value) {
    // At most 11 characters (-1.798e+308) and the terminating zero.
    char text[16];
    (void)std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// Gives the reason a face's number names no record, or an empty string when it names one. The
// tests run in order, so a negative or zero number is worded as such before the capacity is looked
// at. A number that clampedEntry changes is worded against vertexCapacity - 1, whatever the kind.
// With count 100, number 150 within capacity gives "number 150 is beyond the 100 vertices in the
// file".
std::string outOfRange(int number, int count, const char *plural) {
    if (number < 0) {
        return "number " + std::to_string(number) +
               " is negative, and relative numbers are not taken";
    }
    if (number == 0) {
        return "number 0 names none (numbers count from 1)";
    }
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

// Turns the bitmap reader's reason for refusing an image into a kind of finding and its
// particulars. pixelBytes is held at 0 or above, so a file shorter than the header never gives a
// negative count.
Refusal refusal(BitmapReason reason, long long width, long long height, unsigned bits,
                long long length) {
    const std::string sides = std::to_string(width) + " x " + std::to_string(height);
    const long long pixelBytes = std::max(0LL, length - bitmapHeaderSize);
    switch (reason) {
    case bitmapShortHeader:
        return {FindingKind::shortHeader,
                {counted(length, "byte", "bytes"), std::to_string(bitmapHeaderSize)}};
    case bitmapWrongBits:
        return {FindingKind::bits, {std::to_string(bits), std::to_string(bitmapBitsPerPixel)}};
    case bitmapBadSides:
        // A negative height with a positive width gets a kind of its own, apart from other sides
        // that are not positive.
        return {height < 0 && width > 0 ? FindingKind::negativeHeight
                                        : FindingKind::sidesNotPositive,
                {sides}};
    case bitmapTooLarge: return {FindingKind::tooLarge, {sides}};
    case bitmapShortPixels:
        return {FindingKind::shortPixels,
                {withCommas(pixelBytes), sides, withCommas(width * height * 3)}};
    case bitmapLengthUnknown: return {FindingKind::imageNoLength, {}};
    case bitmapNoMemory: return {FindingKind::noMemory, {sides}};
    case bitmapReadFailed: return {FindingKind::readFailed, {}};
    // bitmapAccepted, and any value outside the listed cases, falls out of the switch to
    // imageUnopened.
    case bitmapAccepted: break;
    }
    return {FindingKind::imageUnopened, {}};
}
