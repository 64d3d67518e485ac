// SPDX-License-Identifier: MIT
// The DOS runtime's atof and pow against the host's C library: they must
// agree to the float result that the tracer stores.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "platform/dos/libc/x87.h"
#include "test_support.h"

namespace {

// Every token of every scene the project keeps.
std::set<std::string> scene_tokens()
{
    // A set, so a number that many scenes repeat is compared once.
    std::set<std::string> tokens;
    for (const char *folder : {"scenes", "bench/scenes", "tests/fuzz/corpus/scene"}) {
        // The iterator does not descend into subfolders, and throws if a folder is missing, which
        // fails the test instead of shrinking it unnoticed.
        for (const auto &entry : std::filesystem::directory_iterator(std::string(LUMO16_SOURCE_DIR) + "/" + folder)) {
            std::ifstream in(entry.path());
            std::string token;
            while (in >> token)
                tokens.insert(token);
        }
    }
    return tokens;
}

::testing::AssertionResult same_float(const std::string &text)
{
    // Both results are narrowed before comparing, so a difference in a double's last bits counts
    // only when it changes the rounded float.
    float host = (float)atof(text.c_str());
    float ours = (float)x87_atof(text.c_str());
    // Comparing bits tells -0 from 0, which == would not; NaNs match each other whatever their
    // bits.
    if (float_bits(host) == float_bits(ours) || (host != host && ours != ours))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\": host " << host << ", ours " << ours;
}

TEST(DosMathTest, AtofAgreesOnTheScenesAndOddNumbers)
{
    for (const std::string &token : scene_tokens())
        EXPECT_TRUE(same_float(token));
    // Several sit at float's edges: 3.4028235e38 rounds to the largest float and 3.4028236e38 to
    // infinity, 1.4e-45 to the smallest subnormal and 7e-46 to zero.
    const char *odd[] = {"", "-", ".", "-.5", "+.5e1", "1e", "1e+", "1e-50", "1e39", "-1e39", "3.4028235e38",
                         "3.4028236e38", "1.17549435e-38", "1.4e-45", "7e-46", "0x1p3", "0x1.8p1", "0x", "0xg",
                         "0x.8", "inf", "-Infinity", "nan", "NaN(12)", "  \t 12abc", "1,5", "00000000000000000000001",
                         "123456789012345678901234567890", "0.000000000000000000000000000000123",
                         "9007199254740993", "1e22", "1e23", "4.9406564584124654e-324", "1e400", "-0"};
    for (const char *text : odd)
        EXPECT_TRUE(same_float(text));
}

TEST(DosMathTest, AtofAgreesOnRandomDecimals)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> digits(1, 12);
    // Wide enough to overflow float at the top and reach its subnormals at the bottom.
    std::uniform_int_distribution<int> exponent(-45, 40);
    char text[64];
    for (int i = 0; i < 200000; ++i) {
        long long mantissa = 0;
        int n = digits(random);
        for (int k = 0; k < n; ++k)
            mantissa = mantissa * 10 + (long long)(random() % 10);
        int e = exponent(random);
        switch (i % 3) {
        case 0: snprintf(text, sizeof text, "%llde%d", mantissa, e); break;
        // e % 8 keeps the factor within 1e-7 to 1e7, so the longest text, about 19 digits and 8
        // decimals, fits the buffer.
        case 1: snprintf(text, sizeof text, "%.*f", (int)(random() % 9), (double)mantissa * pow(10.0, e % 8)); break;
        // Mantissa 1234 with e = 5 gives -234.1234e5.
        default: snprintf(text, sizeof text, "-%lld.%llde%d", mantissa % 1000, mantissa, e); break;
        }
        ASSERT_TRUE(same_float(text));
    }
}

TEST(DosMathTest, PowAgreesWhereTheHighlightUsesIt)
{
    std::mt19937 random(6);
    std::uniform_real_distribution<double> base(0, 1);
    std::uniform_real_distribution<float> power(0, 300);
    int differ = 0;
    for (int i = 0; i < 500000; ++i) {
        // Every fifth base lies within 0.001 of 1, where even a power of 300 leaves a result of
        // about 0.74 or more.
        double b = i % 5 == 0 ? 1 - base(random) * 1e-3 : base(random);
        double p = i % 4 == 0 ? (double)(int)power(random) : (double)power(random);
        float host = (float)pow(b, p);
        float ours = (float)x87_pow(b, p);
        differ += float_bits(host) != float_bits(ours);
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(x87_pow(0, 10), 0);
    EXPECT_EQ(x87_pow(1, 10), 1);
    // A huge power must underflow to 0.
    EXPECT_EQ(x87_pow(0.5, 1e30), 0);
}

}  // namespace
