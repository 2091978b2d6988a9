// FBX's binary form as it is written (binary_writer.h).
#include "binary_writer.h"

#include <cstring>
#include <limits>
#include <utility>

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// After the magic: the bytes that end it (5, with the NUL that ends the literal), and the
// version, the last whose records give their offsets in 32 bits.
constexpr char magicEnd[] = "  \0\x1a";
constexpr uint32_t version = 7400;

// A record's header: three 32-bit words and its name's length.
constexpr size_t recordHeaderBytes = 13;

// The longest name of a record, in bytes.
constexpr size_t longestName = 255;

} // namespace

FbxBinaryWriter::FbxBinaryWriter(size_t expected) {
    out_.reserve(expected);
    bytes(fbxBinaryMagic, sizeof fbxBinaryMagic - 1);
    bytes(magicEnd, sizeof magicEnd);
    word(version);
}

size_t FbxBinaryWriter::beginRecord(const char *name, size_t length) {
    if (length > longestName) {
        throw FbxTooLarge{};
    }
    const size_t at = out_.size();
    out_.resize(at + recordHeaderBytes - 1);
    out_.push_back(static_cast<char>(length));
    bytes(name, length);
    return at;
}

void FbxBinaryWriter::endValues(size_t at, uint32_t values) {
    const size_t nameEnd = at + recordHeaderBytes + static_cast<uint8_t>(out_[at + 12]);
    patch(at + 4, values);
    patch(at + 8, offset(out_.size() - nameEnd));
}

void FbxBinaryWriter::endRecord(size_t at, bool braces) {
    if (braces) {
        out_.resize(out_.size() + recordHeaderBytes);
    }
    patch(at, offset(out_.size()));
}

std::vector<char> FbxBinaryWriter::finish() {
    out_.resize(out_.size() + recordHeaderBytes);
    offset(out_.size());
    return std::move(out_);
}

void FbxBinaryWriter::typeCode(char code) {
    out_.push_back(code);
}

void FbxBinaryWriter::word(uint32_t value) {
    bytes(&value, sizeof value);
}

void FbxBinaryWriter::sized(char code, const char *data, size_t length) {
    typeCode(code);
    word(offset(length));
    bytes(data, length);
}

void FbxBinaryWriter::bytes(const void *data, size_t length) {
    if (length > std::numeric_limits<uint32_t>::max() - out_.size()) {
        throw FbxTooLarge{}; // past what 32-bit offsets reach
    }
    const char *from = static_cast<const char *>(data);
    out_.insert(out_.end(), from, from + length);
}

void FbxBinaryWriter::patch(size_t at, uint32_t value) {
    std::memcpy(&out_[at], &value, sizeof value);
}

uint32_t FbxBinaryWriter::offset(size_t bytes) {
    if (bytes > std::numeric_limits<uint32_t>::max()) {
        throw FbxTooLarge{};
    }
    return static_cast<uint32_t>(bytes);
}
