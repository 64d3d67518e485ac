// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>

#include "scene/scene_model.h"
#include "test_support.h"
#include "trace/lane_forms.h"
#include "trace/list_packets.h"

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

void some_lights(std::mt19937 &random, int16_t most)
{
    light_table.count = (int16_t)(random() % (most + 1));
    for (int16_t i = 0; i < light_table.count; ++i)
        light_table.lights[i] = some_vector(random);
}

// A shaded point, now and then on one of the lights, and its material:
// colours that make NaN of nothing, highlights on and off.
void some_surface(std::mt19937 &random, HitRecord *hit, SurfaceMaterial *m)
{
    const float COLOURS[] = {0.5f, 0.0f, INFINITY, NAN};
    const float POWERS[] = {30.0f, 0.0f, -1.0f, 1e-3f};
    *hit = {some_vector(random), some_vector(random), some_vector(random), 0.5f};
    if (light_table.count > 0 && random() % 4 == 0)  // a light on the shaded point
        hit->point = light_table.lights[random() % light_table.count];
    *m = {{0.5f, COLOURS[random() % 4], 0.5f}, POWERS[random() % 4], 0.0f};
}

// check(random, round) for many rounds with each lane width the CPU has
// (from least_lanes on), the same draws for each; check returns how many
// lights it saw lit.
template <typename Check>
void every_lane_width(uint32_t seed, int least_lit, Check check, int least_lanes = 2)
{
    for (int lanes : lane_widths()) {
        if (lanes < least_lanes)
            continue;
        SCOPED_TRACE(testing::Message() << lanes << " lanes");
        LaneWidth width(lanes);
        std::mt19937 random(seed);
        int lit = 0;
        for (int round = 0; round < 20000 && !::testing::Test::HasFailure(); ++round)
            lit += check(random, round);
        EXPECT_GT(lit, least_lit);  // most rounds light something
    }
}

TEST(LightTermsTest, SeveralLightsAtOnceAgreeWithOneByOne)
{
    every_lane_width(7, 20000, [](std::mt19937 &random, int round) {
        some_lights(random, MAX_LIGHTS);
        HitRecord hit;
        SurfaceMaterial m;
        some_surface(random, &hit, &m);
        LightTerms vector, scalar;
        light_terms(m, hit, &vector);
        light_terms_one_by_one(m, hit, &scalar);
        EXPECT_TRUE(same_terms(vector, scalar, light_table.count)) << "round " << round;
        return __builtin_popcount(scalar.lit);
    });
}

// Up to as many points as the lanes take, with one or two lights, their
// shadow segments as columns: each point's terms and segments as alone.
TEST(LightTermsTest, PointsInLanesAgreeWithEachAlone)
{
    every_lane_width(13, 10000, [](std::mt19937 &random, int round) {
        light_table.count = (int16_t)(1 + random() % 2);
        for (int16_t i = 0; i < light_table.count; ++i)
            light_table.lights[i] = some_vector(random);
        EXPECT_EQ(light_points_in_lanes(), packet_lanes() / LANES_PER_POINT);
        int points = 1 + (int)(random() % light_points_in_lanes());
        HitRecord hit[MOST_LIGHT_POINTS];
        SurfaceMaterial m[MOST_LIGHT_POINTS];
        const SurfaceMaterial *materials[MOST_LIGHT_POINTS];
        const HitRecord *hits[MOST_LIGHT_POINTS];
        LightTerms together[MOST_LIGHT_POINTS];
        LightTerms *into[MOST_LIGHT_POINTS];
        for (int k = 0; k < points; ++k) {
            some_surface(random, &hit[k], &m[k]);
            materials[k] = &m[k];
            hits[k] = &hit[k];
            into[k] = &together[k];
        }
        LaneSegments shadows;
        light_terms_and_shadows_in_lanes(points, materials, hits, into, &shadows);
        int lit = 0;
        for (int k = 0; k < points; ++k) {
            LightTerms alone;
            light_terms_one_by_one(m[k], hit[k], &alone);
            for (int i = 0; i < LANES_PER_POINT; ++i) {
                RaySegment shadow = column_segment(shadows, LANES_PER_POINT * k + i);
                together[k].to_light[i] = shadow.dir;
                EXPECT_EQ(memcmp(&shadow.origin, &hit[k].point, sizeof shadow.origin), 0) << "round " << round;
            }
            EXPECT_TRUE(same_terms(together[k], alone, light_table.count))
                << "round " << round << ", point " << k << " of " << points;
            if (light_table.count == 1) {  // an only light in both lanes
                EXPECT_EQ(memcmp(&together[k].to_light[1], &alone.to_light[0], sizeof(Vector3f)), 0);
            }
            lit += __builtin_popcount(alone.lit);
        }
        return lit;
    }, 4);  // the two-lane form has none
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
