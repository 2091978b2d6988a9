// A text FBX file read whole and rewritten in FBX's binary form (rewrite.h).
#include "model/fbx/rewrite.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "model/fbx/text.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The whole of `file` (`size` bytes), ended by a NUL as the library ends it, or nothing.
std::vector<char> wholeText(std::ifstream &file, std::streamoff size) {
    std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
    file.seekg(0);
    if (!file.read(text.data(), size)) {
        return {};
    }
    return text;
}

} // namespace

std::vector<char> fbxRewriteOf(const std::string &path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size <= 0) {
        return {};
    }
    // A binary FBX file is known by its first bytes, before the text is read whole: a large
    // block read and freed here would stay in the C library's heap, beside the library's own
    // reading.
    char head[sizeof fbxBinaryMagic - 1] = {};
    file.seekg(0);
    file.read(head, std::min<std::streamoff>(size, sizeof head));
    if (!file || std::memcmp(head, fbxBinaryMagic, sizeof head) == 0) {
        return {};
    }
    const std::vector<char> text = wholeText(file, size);
    if (text.empty()) {
        return {};
    }
    return fbxTextAsBinary(text.data(), static_cast<size_t>(size));
}
