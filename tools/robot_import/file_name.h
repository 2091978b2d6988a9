// How robot-import tells a file's kind by its name, as the Open Asset Import Library does: by
// its ending, whatever the case of its letters.
#pragma once

#include <cstring>
#include <string>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// Whether `name` ends with `suffix` (in lower case: ".dae"), in any case of its letters.
inline bool endsWith(const std::string &name, const char *suffix) {
    const size_t length = std::strlen(suffix);
    if (name.size() < length) {
        return false;
    }
    for (size_t i = 0; i < length; i++) {
        const char c = name[name.size() - length + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != suffix[i]) {
            return false;
        }
    }
    return true;
}
