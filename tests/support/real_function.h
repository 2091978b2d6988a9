// The probes' way to the functions they stand in for: a probe defines a library function (a
// GLUT or OpenGL call, malloc, fopen, ...) so that the program's calls reach it first, records
// the call, and hands it on to the library's own definition.
#pragma once

#include <dlfcn.h>
#include <stdexcept>
#include <string>

// The library's definition of `name` that the probe's own definition hides: the next one in the
// order in which the dynamic linker searches (dlsym(RTLD_NEXT)). Throws when there is none, for
// then the probe cannot hand the call on.
template <typename Function> Function realFunction(const char *name) {
    void *symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        throw std::runtime_error(std::string("no real ") + name);
    }
    return reinterpret_cast<Function>(symbol);
}
