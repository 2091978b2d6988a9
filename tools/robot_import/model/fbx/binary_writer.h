// FBX's binary form, version 7400, as it is written: the one writer of it, for the rewrite of a
// text FBX file (text.h) and for the importer benchmark's binary FBX file
// (bench/import/fbx_binary.h). The file is its magic and version, then records, then a header of
// zeros. A record is a header (its end's offset, its count of values, their length in bytes, 32
// bits each, and its name's length, 8 bits), its name, its values (each a type code and its
// bytes), and the records in its braces, ended by a header of zeros when it has any. Every
// number is little-endian, as the host's own (the writer is used on little-endian hosts alone).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The first bytes of a binary FBX file (without a NUL): a file without them is text.
constexpr char fbxBinaryMagic[] = "Kaydara FBX Binary";

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// Thrown where the file would not fit its form: more than the 32-bit offsets reach, or a
// record's name over 255 bytes.
struct FbxTooLarge {};

// The file as it is written: records whose headers are filled in once their values and the
// records in their braces are written.
class FbxBinaryWriter {
  public:
    // Starts the file: its magic and version; room for `expected` bytes in all.
    explicit FbxBinaryWriter(size_t expected = 0);

    // A record named by the `length` bytes at `name`: its header, with its counts to come.
    // Returns where it begins.
    size_t beginRecord(const char *name, size_t length);
    // The record begun at `at` has `values` values, written since its name.
    void endValues(size_t at, uint32_t values);
    // The record begun at `at` ends here, after the records in its braces if it has them
    // (`braces`).
    void endRecord(size_t at, bool braces);
    // The file's end: a header of zeros. The writer is empty after.
    std::vector<char> finish();

    void typeCode(char code);
    void word(uint32_t value);
    // A value of `length` bytes at `data`, after its type code and its length.
    void sized(char code, const char *data, size_t length);
    // A value of type code `code`: the bytes of `v`.
    template <typename T> void value(char code, T v) {
        typeCode(code);
        bytes(&v, sizeof v);
    }
    void bytes(const void *data, size_t length);
    size_t size() const { return out_.size(); }
    // Writes `value` over the 32 bits at `at`.
    void patch(size_t at, uint32_t value);

    // An offset, count or length as the 32 bits that the records hold.
    static uint32_t offset(size_t bytes);

  private:
    std::vector<char> out_;
};
