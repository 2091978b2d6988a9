// A zipped Collada file (ZAE) rewritten with its Collada documents' repeated records shared
// (collada_text.h), for the Open Asset Import Library to read. The library inflates the
// document whole from the archive, then holds its text as it holds a Collada file's (twice, and
// the largest array's twice more): the rewrite, written as an archive of stored entries, is
// inflated at no cost and is a fraction of the text. Every entry of the archive is kept, with its
// name, in its order; only the documents' text changes.
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The zip archive at `path` with each Collada document in it (an entry named *.dae) shared, all
// of its entries stored, or nothing if no document is shared or the archive is not read whole
// (the library then reads the file as it is, and says what it makes of it).
std::vector<char> zaeShared(const std::string &path);
