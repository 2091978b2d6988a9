// The inputs of fuzz_import, and of the test that runs robot-import on its seeds and findings:
// a model file and the extension of its name in one piece of bytes, so that the fuzzer changes
// the format too. The input is the extension, a newline, then the file: "ply\nply\nformat ...".
// Without a newline in its first bytes, the whole input is the file, and its name has no
// extension (the library then goes by what the file holds).
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The longest extension, in characters: "gltf".
constexpr std::size_t importExtensionMost = 4;

// ---------------------------------------------------------------------------------------------
// Types and functions
// ---------------------------------------------------------------------------------------------

struct ImportInput {
    std::string extension; // lower-case letters and digits only; empty for none
    std::string file;      // the model file's bytes
};

// The extension and the file of the fuzz input `data` (`size` bytes). Characters of the
// extension other than letters and digits are left out, so that the name stays one name.
inline ImportInput importInputOf(const std::uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::size_t newline = bytes.find('\n');
    ImportInput input;
    if (newline == std::string::npos || newline > importExtensionMost) {
        input.file = bytes;
        return input;
    }
    for (std::size_t k = 0; k < newline; k++) {
        const auto c = static_cast<unsigned char>(bytes[k]);
        if (std::isalnum(c) != 0) {
            input.extension += static_cast<char>(std::tolower(c));
        }
    }
    input.file = bytes.substr(newline + 1);
    return input;
}

// The model file's name for `input`: "model.ply", or "model" without an extension.
inline std::string importFileName(const ImportInput &input) {
    return input.extension.empty() ? "model" : "model." + input.extension;
}
