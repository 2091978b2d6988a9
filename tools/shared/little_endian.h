// Little-endian numbers in byte buffers, as BMP files and binary STL files store them: for the
// tools that write such files, and the tests and fuzz checks that build and read them byte by
// byte.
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

// The number stored in the `size` bytes (1 to 4) of `bytes` from index `at` on, least
// significant first. `Bytes` is a container of byte-sized elements, or a pointer to them.
template <typename Bytes> uint32_t getLittleEndian(const Bytes &bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; i++) {
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]))
                 << (8 * i);
    }
    return value;
}

// Appends the `size` low bytes of `value` (1 to 4) to `bytes`, least significant first.
template <typename Bytes> void appendLittleEndian(Bytes &bytes, uint32_t value, int size) {
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(size));
    putLittleEndian(bytes, at, value, size);
}
