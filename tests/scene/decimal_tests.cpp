// SPDX-License-Identifier: MIT
// read_decimal against atof, bit for bit: the table of awkward tokens, and
// many random decimals of every length and scale around the fast path's
// limits.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <string>

#include "scene/decimal.h"

namespace {

// Feeds the same token to read_decimal and to atof and compares the 64 bits of the two results.
// Unlike ==, this tells -0 from 0 and lets equal NaNs match. Both tests go through expect_as_atof,
// one with a fixed table and one with generated tokens.
uint64_t bits_of(double v)
{
    return __builtin_bit_cast(uint64_t, v);
}

void expect_as_atof(const std::string &token)
{
    EXPECT_EQ(bits_of(read_decimal(token.c_str())), bits_of(atof(token.c_str()))) << '"' << token << '"';
}

TEST(DecimalTest, AwkwardTokensReadAsAtofReadsThem)
{
    // Several entries sit on either side of a limit: 15 and 16 digits, or 1e22, the largest power
    // of ten a double holds exactly, and 1e23. 9007199254740993 is 2^53 + 1, which must be
    // rounded.
    const char *const tokens[] = {
        "0", "-0", "+0", "0.0", "-0.0", "00012", "1", "-1", "+1", "1.", ".5", "-.5", ".", "-", "+", "",
        "1e5", "1E5", "1e+5", "1e-5", "1e", "1e+", "-1e-", "1e5x", "12abc", "1.5.5", "1..5", "e5", ".e5",
        "123456789012345", "1234567890123456", "0.123456789012345", "0.1234567890123456",
        "123456789012345e7", "123456789012345e8", "1e22", "1e23", "1e-22", "1e-23", "9007199254740993",
        "0.00000000000000000000001", "0.1", "0.2", "0.3", "1.1", "3.14159", "-273.15", "6.02214076e23",
        "1e99999", "1e-99999", "1e0000000001", "inf", "-inf", "nan", "infinity", "0x1p3", "0x10", "1,5",
        "3.4028235e38", "3.4028236e38", "1.17549435e-38", "1.4e-45", "0e500", "-0e-500",
    };
    for (const char *token : tokens)
        expect_as_atof(token);
}

std::string random_digits(std::mt19937 *random, int count)
{
    std::string digits;
    for (int i = 0; i < count; ++i)
        digits += (char)('0' + (*random)() % 10);
    return digits;
}

TEST(DecimalTest, RandomDecimalsReadAsAtofReadsThem)
{
    // The fixed seed gives the same tokens in every run, so a failure can be repeated.
    std::mt19937 random(1616);
    for (int n = 0; n < 200000; ++n) {
        std::string token;
        int sign = (int)(random() % 3);
        token += sign == 0 ? "" : sign == 1 ? "-" : "+";
        // Both digit runs may be empty, so tokens such as "-." or "e5" occur too.
        token += random_digits(&random, (int)(random() % 18));
        if (random() % 2) {
            token += '.';
            token += random_digits(&random, (int)(random() % 18));
        }
        if (random() % 3 == 0) {
            token += random() % 2 ? 'e' : 'E';
            if (random() % 2)
                token += '-';
            token += std::to_string(random() % 30);
        }
        expect_as_atof(token);
        // Stops at the first mismatch instead of reporting up to 200000.
        if (HasFailure())
            return;
    }
}

}  // namespace
