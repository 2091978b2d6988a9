// robot-import check's reading of text.
#include "check/text.h"

#include <algorithm>
#include <cctype>

// Tests the six characters that isspace treats as blank in the "C" locale, so the result does not
// depend on the locale in force.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool allBlank(const std::string &text) {
    return std::all_of(text.begin(), text.end(), isBlank);
}

// An empty string or a lone "-" is not a number, because at reaches the end before any digit is
// seen.
bool isNumber(const std::string &text) {
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    if (at >= text.size()) {
        return false;
    }
    for (; at < text.size(); at++) {
        if (std::isdigit(static_cast<unsigned char>(text[at])) == 0) {
            return false;
        }
    }
    return true;
}

// Always gives at least one part: "" gives {""}, and "1//3" split at '/' gives {"1", "", "3"}. For
// the last part end is npos, so substr takes the rest.
std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// A run of blanks is one break, so leading, trailing or doubled blanks make no empty words.
std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> result;
    std::string word;
    for (const char c : text) {
        if (isBlank(c)) {
            if (!word.empty()) {
                result.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        result.push_back(word);
    }
    return result;
}
