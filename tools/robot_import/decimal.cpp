// Numbers with 4 decimals, and their keys. A number's key is worked out from the number as
// printf would print it with "%.4f": its sign bit and its magnitude times 10,000 rounded to
// the nearest integer, halfway cases to the even one. That product is exact in long double (a
// double's 53 bits times 10,000 = 625 x 16 need 63), so the rounding sees exactly what printf
// sees.
#include "decimal.h"

#include <cfloat> // DBL_MAX_10_EXP, LDBL_MANT_DIG
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

static_assert(LDBL_MANT_DIG >= 63, "a double times 10,000 must be exact in long double");

// Magnitudes below this get keys of their own digits, 2 x (magnitude x 10,000) + sign: at most
// 2 x 10^15, and every such integer is exact in a double. Larger ones are printed once.
constexpr double directLimit = 1e11;
constexpr long double scaled = 10000.0L;
constexpr int64_t directScaledLimit = 1000000000000000; // directLimit x 10,000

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
        // Rounded in the current rounding mode, as printf rounds: to nearest, halfway to even.
        const auto digits = static_cast<int64_t>(std::nearbyintl(magnitude * scaled));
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

double DecimalKeys::value(int64_t key) const {
    if (key < 0) {
        return otherValues_[static_cast<size_t>(-1 - key)];
    }
    // The digits are exact in a double, and the division is correctly rounded: the nearest
    // double to the decimal, as strtod reads it.
    const double magnitude = static_cast<double>(key / 2) / 10000.0;
    return key % 2 != 0 ? -magnitude : magnitude;
}
