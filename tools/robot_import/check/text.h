// robot-import check's reading of text: blanks, numbers, and the parts of a line.
#pragma once

#include <string>
#include <vector>

// A blank as the C library's isspace knows it in the "C" locale.
bool isBlank(char c);

// Whether every character of `text` is a blank (true when it has none).
bool allBlank(const std::string &text);

// A face number as written: an optional minus sign and digits.
bool isNumber(const std::string &text);

// The parts of `text` between the `separator`s, empty ones included.
std::vector<std::string> split(const std::string &text, char separator);

// The words of `text`, between blanks.
std::vector<std::string> words(const std::string &text);
