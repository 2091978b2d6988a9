// Numbers as robot-import writes them into the model file, with 4 decimals ("%.4f"), and keys
// that tell, without printing, which numbers print alike.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A number as every coordinate of the model file is written: with 4 decimals, 0.0001 units of
// a 200-unit model.
std::string decimal(double value);

// Keys of numbers as they print with 4 decimals: two numbers get the same key exactly when
// decimal() writes them alike ("-0.0000" and "0.0000" are two). A key gives back that text,
// and the number the text reads back as, without printing the number again.
class DecimalKeys {
  public:
    int64_t key(double value);
    // Appends decimal() of the numbers with this key to `out`.
    void append(std::string &out, int64_t key) const;
    // The number that the text reads back as (strtod of it).
    double value(int64_t key) const;
    // The number as it prints, in whole ten-thousandths ("-0.0000" and "0.0000" both 0), into
    // `count`; false, and `count` untouched, for numbers of 100,000,000,000 and more,
    // infinities and NaNs.
    static bool tenThousandths(int64_t key, int64_t &count);

  private:
    // Numbers of 100,000,000,000 and more, infinities and NaNs (only texture coordinates can
    // be such): their texts, keyed -1, -2, ... in order of first sight, and what they read
    // back as.
    std::unordered_map<std::string, int64_t> otherKeys_;
    std::vector<std::string> otherTexts_;
    std::vector<double> otherValues_;
};
