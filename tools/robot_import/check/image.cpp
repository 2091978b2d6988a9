// robot-import check of the wall image: the viewer's own reader says whether it takes the file
// and why not; this check words that, and looks at what the viewer ignores or cannot know: the
// header's signature, compression and pixel-data offset, padded rows, and sides that not every
// OpenGL takes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/texture.h" // bitmapReadFile, the header's layout
#include "check/check.h"
#include "check/files.h"
#include "check/report.h"
#include "check/wording.h"
#include "little_endian.h"
#include "messages.h" // withCommas

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The image header's fields that the viewer ignores and that this check looks at, little-endian:
// signature (bytes 0 and 1), pixel-data offset, compression.
constexpr size_t dataOffsetField = 10;
constexpr size_t compressionField = 30;
// Largest side that every OpenGL implementation the viewer may meet is taken to accept.
constexpr long long largestSafeSide = 1024;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The file's header, read from its start (the reader has read past it): the fields that the
// viewer ignores, and the numbers of the words. Shorter when the file is.
std::string headerOf(FILE *stream) {
    std::string header(bitmapHeaderSize, '\0');
    const size_t got = std::fseek(stream, 0, SEEK_SET) == 0
                           ? std::fread(header.data(), 1, header.size(), stream)
                           : 0;
    header.resize(got);
    return header;
}

bool powerOfTwo(long long side) {
    return side > 0 && (side & (side - 1)) == 0;
}

} // namespace

void checkImage(Report &report, const std::string &path, const std::string &file) {
    FileStatus status;
    FILE *stream = openForCheck(report, path, file, FindingKind::imageAbsent,
                                FindingKind::imageUnopened, status);
    if (stream == nullptr) {
        return;
    }
    // The viewer's own reader, as each of its four texture loads runs it.
    int width = 0, height = 0;
    unsigned char *pixels = nullptr;
    const BitmapReason reason = bitmapReadFile(stream, &width, &height, &pixels);
    if (reason != bitmapAccepted && !status.regular) {
        (void)std::fclose(stream);
        std::printf("%s: the viewer cannot load it.\n", file.c_str());
        report.add(FindingKind::imageNotRegular, file, 0);
        return;
    }
    const std::string header = headerOf(stream);
    // The file was only read: a failure to close it loses nothing.
    (void)std::fclose(stream);
    const long long length = status.size;
    if (reason != bitmapAccepted) {
        std::printf("%s: the viewer cannot load it.\n", file.c_str());
        // The header's numbers, where it is whole (its sides and bits may be what was refused).
        const bool whole = header.size() >= static_cast<size_t>(bitmapHeaderSize);
        const long long headerWidth =
            whole ? static_cast<std::int32_t>(getLittleEndian(header, bitmapWidthOffset, 4)) : 0;
        const long long headerHeight =
            whole ? static_cast<std::int32_t>(getLittleEndian(header, bitmapHeightOffset, 4)) : 0;
        const unsigned bits = whole ? getLittleEndian(header, bitmapBitsOffset, 2) : 0;
        const Refusal why = refusal(reason, headerWidth, headerHeight, bits, length);
        report.add(why.kind, file, 0, why.particulars);
        return;
    }
    std::free(pixels);
    std::printf("%s: %d x %d pixels, 24 bits a pixel: the viewer loads it.\n", file.c_str(), width,
                height);

    const std::uint32_t dataOffset = getLittleEndian(header, dataOffsetField, 4);
    const std::uint32_t compression = getLittleEndian(header, compressionField, 4);
    if (header[0] != 'B' || header[1] != 'M') {
        report.add(FindingKind::signature, file, 0);
    }
    if (compression != 0) {
        report.add(FindingKind::compression, file, 0, {std::to_string(compression)});
    }
    if (dataOffset != static_cast<std::uint32_t>(bitmapHeaderSize)) {
        report.add(FindingKind::dataOffset, file, 0, {withCommas(dataOffset)});
    }
    const long long rowBytes = 3LL * width;
    const long long paddedRow = (rowBytes + 3) / 4 * 4;
    if (rowBytes != paddedRow) {
        if (length - bitmapHeaderSize >= paddedRow * height) {
            report.add(FindingKind::paddedRows, file, 0, {std::to_string(width)});
        } else {
            report.add(FindingKind::packedRows, file, 0);
        }
    }
    if (!powerOfTwo(width) || !powerOfTwo(height)) {
        report.add(FindingKind::powerOfTwo, file, 0,
                   {std::to_string(width), std::to_string(height)});
    }
    if (width > largestSafeSide || height > largestSafeSide) {
        report.add(FindingKind::large, file, 0, {std::to_string(largestSafeSide)});
    }
}
