// The wall image reader without OpenGL: the reason that bitmapReadFile gives for each kind of
// file, and that bitmapRead says the same with 0 or -1. A file whose length cannot be known (a
// pipe) is refused before anything is read from it, so that a pipe whose writer never writes
// does not hold up the start-up; CTest's timeout ends the test if it hangs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "assets/texture.h"
#include "bmp_bytes.h"
#include "files.h"

namespace {

struct ReasonCase {
    const char *name;
    std::string bytes;
    BitmapReason reason;
};

void PrintTo(const ReasonCase &c, std::ostream *out) {
    *out << c.name;
}

std::string image(int32_t width, int32_t height, size_t dataBytes, uint16_t bits = 24) {
    return header(width, height, bits) + std::string(dataBytes, '\x5a');
}

// The reason that bitmapReadFile gives for the file at `path`, opened as bitmapRead opens it.
BitmapReason reasonOf(const std::string &path, int *width, int *height, unsigned char **pixels) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << path << " does not open";
        return bitmapReadFailed;
    }
    const BitmapReason reason = bitmapReadFile(file, width, height, pixels);
    (void)std::fclose(file);
    return reason;
}

const ReasonCase reasonCases[] = {
    {"Accepted", image(4, 2, 24), bitmapAccepted},
    {"LongerThanNeeded", image(4, 2, 25), bitmapAccepted},
    {"Empty", "", bitmapShortHeader},
    {"ShorterThanHeader", image(4, 2, 0).substr(0, 53), bitmapShortHeader},
    {"ThirtyTwoBits", image(4, 2, 32, 32), bitmapWrongBits},
    {"WidthZero", image(0, 2, 24), bitmapBadSides},
    {"TopDown", image(4, -2, 24), bitmapBadSides},
    // 2^31 - 1 bytes hold 715,827,882 pixels: one more is too many, whatever the file holds.
    {"OverSigned32Bits", image(715827883, 1, 0), bitmapTooLarge},
    {"LargestPromisedButShort", image(715827882, 1, 0), bitmapShortPixels},
    {"ShortPixelData", image(4, 2, 23), bitmapShortPixels},
};

class ImageReasons : public testing::TestWithParam<ReasonCase> {};

} // namespace

// Each file gets its reason; bitmapRead returns 0 exactly for the files accepted, and sets
// nothing for the others.
TEST_P(ImageReasons, EachFileGetsItsReason) {
    const TempDir dir;
    const std::string path = dir.file("wall7.bmp");
    writeFile(path, GetParam().bytes);
    int width = -1, height = -1;
    unsigned char *pixels = nullptr;

    EXPECT_EQ(reasonOf(path, &width, &height, &pixels), GetParam().reason);
    std::free(pixels);
    pixels = nullptr;
    const int result = bitmapRead(path.c_str(), &width, &height, &pixels);

    if (GetParam().reason == bitmapAccepted) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(width, 4);
        EXPECT_EQ(height, 2);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(pixels), 24), std::string(24, '\x5a'));
    } else {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
        EXPECT_EQ(pixels, nullptr);
    }
    std::free(pixels);
}

INSTANTIATE_TEST_SUITE_P(Files, ImageReasons, testing::ValuesIn(reasonCases),
                         [](const auto &info) { return std::string(info.param.name); });

// No path, no file, and files that are not regular: a device whose length is 0 (it is read no
// further), and a pipe whose writer never writes (nothing is read from it).
TEST(ImageReasonsOfPaths, NoFileOrNoLength) {
    int width = 0, height = 0;
    unsigned char *pixels = nullptr;
    EXPECT_EQ(bitmapRead(nullptr, &width, &height, &pixels), -1);
    const TempDir dir;
    EXPECT_EQ(bitmapRead(dir.file("none.bmp").c_str(), &width, &height, &pixels), -1);
    EXPECT_EQ(reasonOf("/dev/zero", &width, &height, &pixels), bitmapShortHeader);

    const std::string fifo = dir.file("wall7.bmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Held open for reading and writing, the pipe has a writer that never writes: a read of
    // it would wait for ever.
    const int silentWriter = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(silentWriter, 0);
    if (silentWriter >= 0) {
        EXPECT_EQ(reasonOf(fifo, &width, &height, &pixels), bitmapLengthUnknown);
        EXPECT_EQ(bitmapRead(fifo.c_str(), &width, &height, &pixels), -1);
        close(silentWriter);
    }
    EXPECT_EQ(pixels, nullptr);
}
