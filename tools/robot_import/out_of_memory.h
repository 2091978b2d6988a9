// The guard against memory running out: a command's conversion that runs out of memory, in the
// library's reading or in robot-import's own work, ends with one line that says so.
#pragma once

#include <functional>
#include <string>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Runs `work`, a command's conversion of `input`, and returns its exit status; when memory runs
// out in it (in the library's reading or in robot-import's own work), tells the user so in one
// line that names `input` instead, and returns exitFailed. A failure of the library's reading
// that is its memory running out is passed on by throwing std::bad_alloc (memoryRanOut).
int withinMemory(const std::string &input, const std::function<int()> &work);

// Whether the library's error `error` (its reading failed) is its memory running out.
bool memoryRanOut(const std::string &error);
