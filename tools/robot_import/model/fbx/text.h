// FBX's text form rewritten in its binary form, for the Open Asset Import Library to read. The
// library reads a text FBX file as one token for every number in it, and the binary form's
// arrays whole: several times less memory at its peak (docs/performance.md, "A text FBX file is
// read through its rewrite in FBX's binary form"). The rewrite
// follows the library's own reading of the text, token by token, and writes each value as the
// binary type that the library asks for where it reads it (an object's id as a 64-bit integer,
// a property's value by the type the property names, a mesh's corners as 32-bit integers, ...),
// converted as the library converts the text. Where a value is read as some other type, the
// library refuses it: the caller then has the text read as it is (read.h).
#pragma once

#include <cstddef>
#include <vector>

#include "model/fbx/binary_writer.h" // fbxBinaryMagic

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The binary FBX file (version 7400, arrays uncompressed) holding what the text FBX file `text`
// of `size` bytes holds, or nothing if the text is not rewritten: it is not FBX as the library
// reads it, or holds something that the rewrite cannot carry over exactly (a texture embedded in
// the file, names over 255 bytes, more than 4 GiB of output).
std::vector<char> fbxTextAsBinary(const char *text, size_t size);
