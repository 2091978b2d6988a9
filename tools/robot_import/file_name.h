// A path taken apart and put together, the one place that does it: its directory, its name,
// its name's ending (which tells a file's kind as the Open Asset Import Library tells it: by the
// ending, whatever the case of its letters), and a name in a directory.
#pragma once

#include <cstring>
#include <string>

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The directory of `path`: "." for a bare name, "/" for a name in the root.
inline std::string directoryOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path of the file `name` in the directory `dir`: "dir/name", or just "name" for the
// current directory (or none).
inline std::string inDirectory(const std::string &dir, const std::string &name) {
    if (dir.empty() || dir == "." || dir == "./") {
        return name;
    }
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The name of `path` without its directory: "head.glb" for "models/head.glb".
inline std::string nameOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The ending of `path`'s name after its last dot, as written: "Glb" for "models/head.Glb";
// empty when the name has no dot or ends with one.
inline std::string endingOf(const std::string &path) {
    const std::string name = nameOf(path);
    const size_t lastDot = name.rfind('.');
    return lastDot == std::string::npos ? "" : name.substr(lastDot + 1);
}

// Whether the ending of `path`'s name is `ending` (in lower case: "fbx"), in any case of its
// letters.
inline bool hasEnding(const std::string &path, const char *ending) {
    const std::string own = endingOf(path);
    if (own.size() != std::strlen(ending)) {
        return false;
    }
    for (size_t i = 0; i < own.size(); i++) {
        const char c = own[i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != ending[i]) {
            return false;
        }
    }
    return true;
}
