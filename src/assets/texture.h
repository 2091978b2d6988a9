// Assets: the reader of the wall image (a narrow subset of 24-bit BMP) and the loading of it
// into the texture table's four texture objects.
#pragma once

#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The wall image, read from the working directory at start-up.
constexpr const char *wallImageFile = "wall7.bmp";

// The header, read as one block. Only three of its fields are used, all little-endian: width
// and height (signed 32-bit, pixels) and bits per pixel (unsigned 16-bit). The rest of it
// (signature, pixel-data offset, compression, ...) is ignored: the pixels always follow it.
constexpr int bitmapHeaderSize = 54;
constexpr int bitmapWidthOffset = 18;
constexpr int bitmapHeightOffset = 22;
constexpr int bitmapBitsOffset = 28;

// The one pixel format accepted: 3 bytes a pixel, taken as red, green, blue in that order.
constexpr unsigned bitmapBitsPerPixel = 24;
constexpr long long bitmapBytesPerPixel = 3;

// Largest pixel data accepted, in bytes: what a signed 32-bit size holds.
constexpr long long bitmapPixelDataLimit = INT32_MAX;

// ---------------------------------------------------------------------------------------------
// Why the reader took or refused a file
// ---------------------------------------------------------------------------------------------

enum BitmapReason {
    bitmapAccepted,      // read: the pixels are the caller's
    bitmapLengthUnknown, // its length cannot be known (a pipe): nothing is read from it
    bitmapShortHeader,   // it is shorter than the header
    bitmapWrongBits,     // bits per pixel other than bitmapBitsPerPixel
    bitmapBadSides,      // width or height 0 or negative
    bitmapTooLarge,      // width x height x 3 bytes beyond bitmapPixelDataLimit
    bitmapShortPixels,   // fewer bytes after the header than width x height x 3
    bitmapNoMemory,      // no memory for the pixels
    bitmapReadFailed,    // fewer bytes read than its length promised (it changed, or a read
                         // error)
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Reads the image file `path` without any OpenGL call: the 54-byte header, then width x height
// pixels of 3 bytes each, straight after it, as stored. Returns 0 and sets `*width`, `*height`
// (both > 0) and `*pixels` (a malloc'd block of width * height * 3 bytes, which the caller
// frees); returns -1 and sets nothing when the file cannot be read or is not one it accepts.
// The file is closed before it returns, and nothing is left allocated on failure.
int bitmapRead(const char *path, int *width, int *height, unsigned char **pixels);

// The reading of bitmapRead, of a file that is already open, from its current position, telling
// why: bitmapAccepted where bitmapRead returns 0, and the reason of the refusal where it
// returns -1. The file is the caller's to close. Reads no more than the file's length (as fseek
// and ftell tell it) says it holds, and nothing from a file whose length cannot be known.
BitmapReason bitmapReadFile(FILE *file, int *width, int *height, unsigned char **pixels);

// Loads the image file `path` into the texture object named `texture`: repeating, linearly
// filtered, one level of 3 components, the file's bytes and rows as they stand. Returns 0 on
// success, -1 (before any OpenGL call) when bitmapRead refuses the file. Whether OpenGL accepts
// the image is not asked. Needs a current OpenGL context.
int bitmapLoad(int texture, const char *path);

// Creates the texture table's four names and loads the wall image into each of them, reading
// the file afresh each time. Ends the process with exit status 0, silently, on the first load
// that fails. Leaves the pixel unpack alignment at 1, and 2D texturing as it found it.
void loadTextures();
