// The FBX rewrite as the model's reading sees it (read.cpp): a model file's path in; out, the
// bytes that the Open Asset Import Library is to read in its place, or nothing: the file is read
// as it is.
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The text FBX file at `path` rewritten in FBX's binary form (fbxTextAsBinary, text.h), or
// nothing when it is read as it is: a binary FBX file, a file that cannot be read whole, or a
// text that the rewrite does not carry over exactly.
std::vector<char> fbxRewriteOf(const std::string &path);
