// Numbers with 4 decimals, and their keys. A number's key is worked out from the number as
// printf prints it with "%.4f" (in the default rounding mode): its sign bit, and its magnitude
// times 10,000 rounded to the nearest integer, halfway cases to the even one. The rounding is
// done in integers on the exact product, so it sees exactly what printf sees.
#include "model/decimal.h"

#include <cfloat> // DBL_MAX_10_EXP
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Magnitudes below this get keys of their own digits, 2 x (magnitude x 10,000) + sign: at most
// 2 x 10^15, and every such integer is exact in a double. Larger ones are printed once.
constexpr double directLimit = 1e11;
constexpr int64_t directScaledLimit = 1000000000000000; // directLimit x 10,000

// A double's fields: 52 bits of fraction, 11 of exponent (biased by 1023, and the fraction's
// point is 52 bits further right).
constexpr int fractionBits = 52;
constexpr uint64_t exponentMask = 0x7ff;
constexpr int exponentBias = 1023 + fractionBits;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// `magnitude` (finite, not negative, below directLimit) times 10,000, rounded to the nearest
// integer, halfway cases to the even one. With magnitude = m x 2^e (m below 2^53) and
// 10,000 = 625 x 2^4, the product is (m x 625) x 2^(e + 4), and m x 625 stays below 2^63.
int64_t scaledDigits(double magnitude) {
    uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const auto biased = static_cast<int>((bits >> fractionBits) & exponentMask);
    uint64_t mantissa = bits & ((uint64_t{1} << fractionBits) - 1);
    int exponent = 1 - exponentBias; // subnormal numbers
    if (biased != 0) {
        mantissa |= uint64_t{1} << fractionBits;
        exponent = biased - exponentBias;
    }
    const uint64_t product = mantissa * 625;
    const int shift = -(exponent + 4);
    if (shift <= 0) {
        // An integer already, below directScaledLimit: no bits are lost.
        return static_cast<int64_t>(product << -shift);
    }
    if (shift >= 64) {
        // Below 2^63 / 2^64: less than a half.
        return 0;
    }
    uint64_t digits = product >> shift;
    const uint64_t rest = product & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (digits & 1) != 0)) {
        digits++;
    }
    return static_cast<int64_t>(digits);
}

} // namespace

std::string decimal(double value) {
    // The longest such text, that of the largest double: a sign, DBL_MAX_10_EXP + 1 digits, the
    // point, 4 decimals and the terminating zero. Every double fits, so the result of snprintf
    // (the length written) says nothing new.
    char text[1 + DBL_MAX_10_EXP + 1 + 1 + 4 + 1];
    (void)std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

int64_t DecimalKeys::key(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude < directLimit) {
        const int64_t digits = scaledDigits(magnitude);
        // One that rounds up to the limit prints as the larger numbers do, and is keyed so.
        if (digits < directScaledLimit) {
            return 2 * digits + (std::signbit(value) ? 1 : 0);
        }
    }
    std::string text = decimal(value);
    const auto found = otherKeys_.find(text);
    if (found != otherKeys_.end()) {
        return found->second;
    }
    const int64_t key = -1 - static_cast<int64_t>(otherTexts_.size());
    otherValues_.push_back(std::strtod(text.c_str(), nullptr));
    otherTexts_.push_back(text);
    otherKeys_.emplace(std::move(text), key);
    return key;
}

void DecimalKeys::append(std::string &out, int64_t key) const {
    if (key < 0) {
        out += otherTexts_[static_cast<size_t>(-1 - key)];
        return;
    }
    // A sign, at most 11 digits, the point, 4 decimals: the digits written backwards.
    char text[20];
    char *at = text + sizeof text;
    int64_t digits = key / 2;
    for (int decimals = 0; decimals < 4; decimals++) {
        *--at = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    *--at = '.';
    do {
        *--at = static_cast<char>('0' + digits % 10);
        digits /= 10;
    } while (digits > 0);
    if (key % 2 != 0) {
        *--at = '-';
    }
    out.append(at, text + sizeof text);
}

bool DecimalKeys::tenThousandths(int64_t key, int64_t &count) {
    if (key < 0) {
        return false;
    }
    count = key % 2 != 0 ? -(key / 2) : key / 2;
    return true;
}

double DecimalKeys::value(int64_t key) const {
    if (key < 0) {
        return otherValues_[static_cast<size_t>(-1 - key)];
    }
    // The digits are exact in a double, and the division is correctly rounded: the nearest
    // double to the decimal, as strtod reads it.
    const int64_t digits = key / 2;
    const double magnitude = static_cast<double>(digits) / 10000.0;
    return key % 2 != 0 ? -magnitude : magnitude;
}
