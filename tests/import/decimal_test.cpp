// The keys by which robot-import tells records apart, against printf itself: two numbers get
// one key exactly when "%.4f" prints them alike, and a key gives back that text and the number
// strtod reads from it. Halfway cases, signed zeros, the largest keyed numbers and the numbers
// that are only printed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "model/decimal.h"

namespace {

// What printf writes: the truth every key is checked against.
std::string printed(double value) {
    char text[400];
    (void)std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// The two doubles' bit patterns are the same (so -0.0 is not 0.0, and a NaN can equal itself).
bool sameBits(double a, double b) {
    uint64_t bitsA = 0;
    uint64_t bitsB = 0;
    std::memcpy(&bitsA, &a, sizeof a);
    std::memcpy(&bitsB, &b, sizeof b);
    return bitsA == bitsB;
}

// The key of `value` gives printf's text, and what strtod reads from it, bit for bit.
void expectKeyLikePrintf(DecimalKeys &keys, double value) {
    const int64_t key = keys.key(value);
    std::string text;
    keys.append(text, key);
    const std::string expected = printed(value);
    ASSERT_EQ(text, expected) << "value " << value;
    const double back = std::strtod(expected.c_str(), nullptr);
    if (std::isnan(back)) {
        EXPECT_TRUE(std::isnan(keys.value(key))) << expected;
    } else {
        EXPECT_TRUE(sameBits(keys.value(key), back))
            << expected << " read back as " << keys.value(key);
    }
}

struct Case {
    double value;
    const char *text; // as printf writes it
};

// Halfway cases exact in binary (multiples of 1/32 that end in 5 at the fifth decimal) go to
// the even last digit; negative numbers that round to zero keep their sign; 99,999,999,999.9999
// and up round into the numbers that are printed rather than keyed by their digits.
const Case cases[] = {
    {0.03125, "0.0312"},
    {0.09375, "0.0938"},
    {-0.03125, "-0.0312"},
    {-0.09375, "-0.0938"},
    {2.03125, "2.0312"},
    {0.0, "0.0000"},
    {-0.0, "-0.0000"},
    {-0.00004, "-0.0000"},
    {0.00004, "0.0000"},
    {0.00005, "0.0001"}, // just above a half in binary
    {0.00015, "0.0001"}, // just below a half in binary
    {4.9406564584124654e-324, "0.0000"},
    {-4.9406564584124654e-324, "-0.0000"},
    {99999999999.99994, "99999999999.9999"},
    {99999999999.99997, "100000000000.0000"},
    {1e11, "100000000000.0000"},
    {-1e11, "-100000000000.0000"},
    {1e20, "100000000000000000000.0000"},
    {3.4028234663852886e38, "340282346638528859811704183484516925440.0000"},
    {HUGE_VAL, "inf"},
    {-HUGE_VAL, "-inf"},
};

TEST(DecimalKeys, TextsAreWhatPrintfWrites) {
    DecimalKeys keys;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The table itself is printf's.
        ASSERT_EQ(printed(c.value), c.text);
        expectKeyLikePrintf(keys, c.value);
    }
    expectKeyLikePrintf(keys, std::nan(""));
}

// Keys are equal exactly when the texts are: across the halfway points, across the signed
// zeros, and across the line between keyed digits and printed texts.
TEST(DecimalKeys, EqualExactlyWhenPrintedAlike) {
    DecimalKeys keys;
    const double pairs[][2] = {
        {10.0, 10.00001},          // beyond the fourth decimal: one
        {10.0, 10.0001},           // at the fourth: two
        {0.03125, 0.0312},         // a halfway case and its even neighbour: one
        {0.09375, 0.0938},         // one
        {0.09375, 0.0937},         // two
        {-0.0, 0.0},               // two
        {-0.00001, -0.0},          // one
        {-0.00001, 0.00001},       // two
        {99999999999.99997, 1e11}, // keyed and printed, alike: one
        {99999999999.99994, 1e11}, // two
        {1e20, 1e20 + 16384},      // two
    };
    for (const auto &pair : pairs) {
        SCOPED_TRACE(printed(pair[0]) + " and " + printed(pair[1]));
        EXPECT_EQ(keys.key(pair[0]) == keys.key(pair[1]), printed(pair[0]) == printed(pair[1]));
    }
}

// Many numbers: random bit patterns (every exponent, NaNs and infinities), numbers of the
// sizes a model has, and the neighbours of every halfway point of a range of decimals. Each
// gives printf's text, and each number and its neighbour share a key exactly when they print
// alike.
TEST(DecimalKeys, ManyNumbersAgreeWithPrintf) {
    DecimalKeys keys;
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> modelSized(-300, 300);
    const auto check = [&](double value) {
        expectKeyLikePrintf(keys, value);
        const double next = std::nextafter(value, HUGE_VAL);
        EXPECT_EQ(keys.key(value) == keys.key(next), printed(value) == printed(next))
            << printed(value) << " and " << printed(next);
    };
    for (int i = 0; i < 50000; i++) {
        const uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        check(any);
        check(modelSized(random));
        check(std::ldexp(modelSized(random), -static_cast<int>(random() % 60)));
        check(std::ldexp(modelSized(random), static_cast<int>(random() % 40)));
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
    // Around each halfway point k / 20,000 with k odd, from -10 to 10.
    for (int64_t k = -200001; k <= 200001; k += 2) {
        const double half = static_cast<double>(k) / 20000;
        check(std::nextafter(half, -HUGE_VAL));
        check(half);
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
