// robot-import's messages: its lines on standard error, and the counts written in them.
#include "messages.h"

#include <cstdio>
#include <string>

#include "robot_import.h" // programName

std::string withCommas(long long count) {
    std::string digits = std::to_string(count < 0 ? -count : count);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return count < 0 ? "-" + digits : digits;
}

std::string counted(long long count, const char *one, const char *many) {
    return withCommas(count) + " " + (count == 1 ? one : many);
}

void tellUser(const std::string &message) {
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
}
