#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>

#include "scene/scene_model.h"
#include "test_support.h"
#include "trace/light_terms.h"

namespace {

// Coordinates from everyday ones to those whose squares overflow or fall
// into the denormals, with now and then an exact copy of another.
float some_coordinate(std::mt19937 &random)
{
    const float SCALES[] = {1.0f, 1e-3f, 100.0f, 1e-21f, 1e20f};
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    return unit(random) * SCALES[random() % 5];
}

Vector3f some_vector(std::mt19937 &random)
{
    return {some_coordinate(random), some_coordinate(random), some_coordinate(random)};
}

bool same_terms(const LightTerms &a, const LightTerms &b, int16_t count)
{
    return a.lit == b.lit && memcmp(a.to_light, b.to_light, count * sizeof(Vector3f)) == 0 &&
           memcmp(a.diffuse, b.diffuse, count * sizeof(float)) == 0 &&
           memcmp(a.base, b.base, count * sizeof(double)) == 0;
}

TEST(LightTermsTest, SeveralLightsAtOnceAgreeWithOneByOne)
{
    const float COLOURS[] = {0.5f, 0.0f, INFINITY, NAN};
    const float POWERS[] = {30.0f, 0.0f, -1.0f, 1e-3f};
    for (bool wide : lane_widths()) {
        SCOPED_TRACE(wide ? "four lanes" : "two lanes");
        LaneWidth width(wide);
        std::mt19937 random(7);
        int lit = 0;
        for (int round = 0; round < 20000; ++round) {
            light_table.count = (int16_t)(random() % (MAX_LIGHTS + 1));
            for (int16_t i = 0; i < light_table.count; ++i)
                light_table.lights[i] = some_vector(random);
            HitRecord hit = {some_vector(random), some_vector(random), some_vector(random), 0.5f};
            if (light_table.count > 0 && random() % 4 == 0)  // a light on the shaded point
                hit.point = light_table.lights[random() % light_table.count];
            SurfaceMaterial m = {{0.5f, COLOURS[random() % 4], 0.5f}, POWERS[random() % 4], 0.0f};
            LightTerms vector, scalar;
            light_terms(m, hit, &vector);
            light_terms_one_by_one(m, hit, &scalar);
            ASSERT_TRUE(same_terms(vector, scalar, light_table.count)) << "round " << round;
            lit += __builtin_popcount(scalar.lit);
        }
        EXPECT_GT(lit, 20000);  // most rounds light something
    }
}

TEST(LightTermsTest, WhatLightsNothingNeedsNoShadowTest)
{
    light_table.count = 3;
    light_table.lights[0] = {0, 5, 0};   // above: lit
    light_table.lights[1] = {0, -5, 0};  // below the surface: nothing
    light_table.lights[2] = {0, 0, 0};   // on the point: no direction
    HitRecord hit = {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, 0.5f};
    LightTerms terms;
    light_terms({{1, 1, 1}, 10.0f, 0.0f}, hit, &terms);
    EXPECT_EQ(terms.lit, 1u);
    EXPECT_EQ(terms.diffuse[0], 1.0f);
    EXPECT_EQ(terms.base[0], 1.0);
    // An infinite colour times 0 is NaN, not nothing: every light with a
    // direction is tested then.
    light_terms({{INFINITY, 1, 1}, 10.0f, 0.0f}, hit, &terms);
    EXPECT_EQ(terms.lit, 3u);
}

}  // namespace
