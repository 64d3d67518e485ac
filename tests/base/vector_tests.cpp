// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "base/vector.h"
#include "test_support.h"

struct VectorCase {
    Vector3f a;
    Vector3f b;
    Vector3f expected;
};

TEST(VectorTest, CrossProductTable)
{
    const VectorCase cases[] = {
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  // operand order flips the sign
        {{2.5f, -3, 7}, {2.5f, -3, 7}, {0, 0, 0}},
    };
    for (const VectorCase &c : cases)
        EXPECT_TRUE(same_bits(vec_cross(c.a, c.b), c.expected));
}

TEST(VectorTest, ReflectionTable)
{
    const VectorCase cases[] = {
        {{1, -1, 0}, {0, 1, 0}, {1, 1, 0}},
        {{0, 0, 5}, {0, 0, 1}, {0, 0, -5}},
        {{3, 0, 4}, {0, 1, 0}, {3, 0, 4}},    // parallel to the surface: unchanged
        {{3, -2, 4}, {0, 0, 0}, {3, -2, 4}},  // zero normal: unchanged
        {{1, -1, 0}, {0, 2, 0}, {1, 7, 0}},   // not unit length: no mirror image
    };
    for (const VectorCase &c : cases)
        EXPECT_TRUE(same_bits(vec_reflect(c.a, c.b), c.expected));
}

TEST(VectorTest, ReflectionRoundsTheDotProductToFloatFirst)
{
    // v.n in double is 0.1 + 0.2 = 0.30000000000000004; rounded to float it
    // becomes 0.300000012, and that float is what gets doubled.
    Vector3f v = {0.1f, 0.2f, 0};
    Vector3f n = {1, 1, 0};
    float d = (float)((double)0.1f + (double)0.2f);
    Vector3f expected = {(float)((double)0.1f - 2.0 * d), (float)((double)0.2f - 2.0 * d), 0};
    EXPECT_TRUE(same_bits(vec_reflect(v, n), expected));
}
