// The wall image reader and the texture loader: a narrow subset of 24-bit BMP, taken byte for
// byte as stored, uploaded into the texture table's four texture objects.
#include "assets/texture.h"

#include <GL/gl.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib> // malloc, free, exit

#include "assets/file_length.h"
#include "render/render.h" // textures, textureCount

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

static int32_t readSigned32(const unsigned char *bytes) {
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                           static_cast<uint32_t>(bytes[2]) << 16 |
                           static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

static unsigned readUnsigned16(const unsigned char *bytes) {
    return static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8;
}

BitmapReason bitmapReadFile(FILE *file, int *width, int *height, unsigned char **pixels) {
    // A file whose length cannot be known is not read at all, and no more is read of any other
    // than its length says.
    const long long length = fileBytesLeft(file);
    if (length < 0) {
        return bitmapLengthUnknown;
    }
    unsigned char header[bitmapHeaderSize];
    if (length < bitmapHeaderSize || fread(header, 1, sizeof header, file) != sizeof header) {
        return bitmapShortHeader;
    }
    const int32_t w = readSigned32(header + bitmapWidthOffset);
    const int32_t h = readSigned32(header + bitmapHeightOffset);
    if (readUnsigned16(header + bitmapBitsOffset) != bitmapBitsPerPixel) {
        return bitmapWrongBits;
    }
    // A side of 0 gives no pixel data; a negative height (a top-down image) or width is not
    // an image this reader takes.
    if (w <= 0 || h <= 0) {
        return bitmapBadSides;
    }
    // Both sides are below 2^31, so their product is below 2^62 and exact in 64 bits; the limit
    // is checked on it before the multiplication by 3 could overflow.
    const int64_t pixelCount = static_cast<int64_t>(w) * h;
    if (pixelCount > bitmapPixelDataLimit / bitmapBytesPerPixel) {
        return bitmapTooLarge;
    }
    const int64_t size = pixelCount * bitmapBytesPerPixel;
    // A header that promises more than the file holds is refused before anything that large
    // is allocated.
    if (length - bitmapHeaderSize < size) {
        return bitmapShortPixels;
    }
    unsigned char *data = static_cast<unsigned char *>(malloc(static_cast<size_t>(size)));
    if (data == nullptr) {
        return bitmapNoMemory;
    }
    // One block, straight after the header; anything after it is never read.
    if (fread(data, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
        free(data);
        return bitmapReadFailed;
    }
    *width = w;
    *height = h;
    *pixels = data;
    return bitmapAccepted;
}

int bitmapRead(const char *path, int *width, int *height, unsigned char **pixels) {
    if (path == nullptr) {
        return -1;
    }
    FILE *file = fopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    const BitmapReason reason = bitmapReadFile(file, width, height, pixels);
    // The file was only read: a failure to close it loses nothing.
    (void)fclose(file);
    return reason == bitmapAccepted ? 0 : -1;
}

int bitmapLoad(int texture, const char *path) {
    int width = 0;
    int height = 0;
    unsigned char *pixels = nullptr;
    if (bitmapRead(path, &width, &height, &pixels) != 0) {
        return -1;
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Level 0 only, 3 components, no border: the bytes as read, the first stored row as the
    // texture's first row (t = 0). An image that OpenGL refuses leaves the object without one.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    free(pixels);
    return 0;
}

void loadTextures() {
    // Rows of any length are read packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(textureCount, textures);
    for (int entry = 0; entry < textureCount; entry++) {
        if (bitmapLoad(static_cast<int>(textures[entry]), wallImageFile) != 0) {
            // Nothing is drawn without the wall image: the program ends, silently.
            exit(0);
        }
    }
}
