// The header that the tools write before the pixels of a BMP file: the viewer's wall image as
// make_wall generates it and as robot-import converts users' pictures to it.
#pragma once

#include <cstdint>
#include <string>

#include "little_endian.h"

// Bytes of the header: a 14-byte file header and a 40-byte information header.
constexpr int bmpHeaderSize = 54;
constexpr int bmpInfoHeaderSize = 40;
// 72 pixels an inch, in pixels a metre, for other programs that show the file.
constexpr uint32_t bmpPixelsPerMetre = 2835;

// The header of a plain 24-bit BMP of `width` x `height` pixels (both from 1 to 65535), rows
// stored bottom first and not compressed, the pixel data right after the header. The caller
// appends width * height * 3 bytes of pixels; rows need no padding when width * 3 is a multiple
// of 4.
inline std::string bmpHeader(uint32_t width, uint32_t height) {
    constexpr uint32_t bitsPerPixel = 24;
    const uint32_t dataSize = width * height * (bitsPerPixel / 8);
    std::string h(bmpHeaderSize, '\0');
    h[0] = 'B';
    h[1] = 'M';
    putLittleEndian(h, 2, bmpHeaderSize + dataSize, 4);
    putLittleEndian(h, 10, bmpHeaderSize, 4);
    putLittleEndian(h, 14, bmpInfoHeaderSize, 4);
    putLittleEndian(h, 18, width, 4);
    putLittleEndian(h, 22, height, 4);
    putLittleEndian(h, 26, 1, 2);
    putLittleEndian(h, 28, bitsPerPixel, 2);
    putLittleEndian(h, 34, dataSize, 4);
    putLittleEndian(h, 38, bmpPixelsPerMetre, 4);
    putLittleEndian(h, 42, bmpPixelsPerMetre, 4);
    return h;
}
