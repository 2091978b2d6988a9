// The guard against memory running out: std::bad_alloc and std::length_error, from anywhere in
// a command's conversion, become one line that names the input.
#include "out_of_memory.h"

#include <new>
#include <stdexcept>
#include <string>

#include "messages.h"
#include "robot_import.h" // exitFailed

int withinMemory(const std::string &input, const std::function<int()> &work) {
    try {
        return work();
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    // The page's converter recognises these words, and adds its own memory's size.
    tellUser(input + ": ran out of memory while converting it");
    return exitFailed;
}

bool memoryRanOut(const std::string &error) {
    return error == std::bad_alloc().what();
}
