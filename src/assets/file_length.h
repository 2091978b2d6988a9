// What the two file readers know of a file before they read it: how many bytes it holds. A file
// whose length cannot be known (a pipe, a terminal) may never end, and neither reader reads it;
// a known length bounds what they read, so that a device that never ends (/dev/zero, whose
// length is 0) is read no further than that.
#pragma once

#include <cstdio>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Bytes of `file` from the current position to its end, or -1 when its length cannot be known.
// Leaves the position where it was.
inline long long fileBytesLeft(FILE *file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, here, SEEK_SET) != 0) {
        return -1;
    }
    return static_cast<long long>(end) - here;
}
