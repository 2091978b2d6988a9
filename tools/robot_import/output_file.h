// The safe writing of an output file: checked against its input first, written to a temporary
// file beside it, and renamed into place only when complete.
#pragma once

#include <string>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Checks, before any work, that `input` is a regular file that can be read and that `output`
// is not the same file (nor a directory). Tells the user why and returns false when it is not so.
bool checkInputAndOutput(const std::string &input, const std::string &output);

// The start of the names of the temporary files that writeOutput makes for `path`, in its
// directory (directoryOf, file_name.h): ".NAME." followed by six characters.
std::string temporaryPrefixOf(const std::string &path);

// Writes `bytes` to `path` through a temporary file in the same directory, renamed over `path`
// only once everything is written, so that a failure leaves no partial file and whatever
// `path` held before stays as it was. Tells the user why and returns false on failure.
bool writeOutput(const std::string &path, const std::string &bytes);

// From now on, writeOutput leaves each file complete in its temporary file and names that file
// on the file descriptor `fd` ('T', its path, a NUL) instead of renaming it into place: the
// guard's child (guard.h) does so, and its parent renames the file once the child has ended
// well (placeOutput).
void handOutputsTo(int fd);

// Renames the temporary file `temporary` that writeOutput wrote for `path` into place. Tells
// the user why, removes it and returns false on failure.
bool placeOutput(const std::string &temporary, const std::string &path);
