// The Open Asset Import Library's own conversions of numbers in text (fast_atof, strtol10, ...),
// for the rewrites that must read each number as the library reads it (fbx/text.h,
// collada_text.h), with the exception they throw where they refuse one.
#pragma once

#include <assimp/fast_atof.h>

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// Thrown by the library's conversions where they refuse a number (with their message, unused).
struct NumberRefused {
    template <typename... Words> explicit NumberRefused(Words &&.../*message*/) {}
};
