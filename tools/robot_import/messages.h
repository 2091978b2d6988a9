// robot-import's messages: its lines on standard error, and the counts written in them.
#pragma once

#include <string>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// A count written with thousands separators: 19,999.
std::string withCommas(long long count);

// "1 vertex", "2 vertices": the count with thousands separators and the noun in the right
// number.
std::string counted(long long count, const char *one, const char *many);

// Prints "robot-import: `message`" on standard error: why a command failed, or what the user
// should know of its work (a model simplified, a picture's transparency left out).
void tellUser(const std::string &message);
