// The Open Asset Import Library's own conversions of numbers in text (fast_atof, strtoul10, ...),
// for the rewrite that must read each number as the library reads it (fbx/text.h), with the
// exception they throw where they refuse one. Only helpers whose form is the same in the
// library's versions 5.2 to 5.4 are used.
#pragma once

#include <assimp/fast_atof.h>

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// Thrown by the library's conversions where they refuse a number (with their message, unused).
struct NumberRefused {
    template <typename... Words> explicit NumberRefused(Words &&.../*message*/) {}
};
