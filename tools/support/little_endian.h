// Little-endian numbers in byte buffers, as BMP files and binary STL files store them: for the
// tools that write such files and the tests that build them byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the `size` low bytes of `value` (1 to 4) into `bytes` from index `at` on, least
// significant first. `Bytes` is a container of byte-sized elements (std::string,
// std::vector<uint8_t>) that already holds index at + size - 1.
template <typename Bytes> void putLittleEndian(Bytes &bytes, size_t at, uint32_t value, int size) {
    using Byte = typename Bytes::value_type;
    for (int i = 0; i < size; i++) {
        bytes[at + static_cast<size_t>(i)] = static_cast<Byte>((value >> (8 * i)) & 0xff);
    }
}

// Appends the `size` low bytes of `value` (1 to 4) to `bytes`, least significant first.
template <typename Bytes> void appendLittleEndian(Bytes &bytes, uint32_t value, int size) {
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(size));
    putLittleEndian(bytes, at, value, size);
}
