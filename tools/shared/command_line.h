// A command line in the form that C's exec and getopt functions take.
#pragma once

#include <string>
#include <vector>

// `words` (the program's name first) as an argv: a pointer to each, then a null pointer. The
// pointers are into the strings, which must outlive the result and stay as they are.
inline std::vector<char *> argvOf(std::vector<std::string> &words) {
    std::vector<char *> argv;
    argv.reserve(words.size() + 1);
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}
