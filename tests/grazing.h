// SPDX-License-Identifier: MIT
// Spheres that graze a segment, for the tests of the screen's tiles and
// the lights' cells: tangent to its line give or take about the sphere
// test's own rounding, so that the float test meets them about half the
// time and a bound without its margins loses some.
#pragma once

#include <gtest/gtest.h>
#include <math.h>

#include <random>

#include "base/vector.h"

struct Unit {
    double x, y, z;
};

inline Unit unit_of(double x, double y, double z)
{
    double length = sqrt(x * x + y * y + z * z);
    return {x / length, y / length, z / length};
}

// `axis` with its part along `along` taken away, made unit.
inline Unit across(Unit axis, Unit along)
{
    double k = axis.x * along.x + axis.y * along.y + axis.z * along.z;
    return unit_of(axis.x - k * along.x, axis.y - k * along.y, axis.z - k * along.z);
}

// A radius for a sphere `distance` along a segment, and how far off the
// segment's line to put its centre.
struct GrazingBall {
    double radius, off;
};

inline GrazingBall grazing_ball(std::mt19937 &random, double distance)
{
    std::uniform_real_distribution<double> unit(0, 1), either(-1, 1);
    double share = pow(10.0, -4 + 3.5 * unit(random));  // radius over distance
    double noise = either(random) * 4 * 0x1p-22 / (share * share);
    double radius = distance * share;
    return {radius, radius * (1 + (noise > 0.5 ? 0.5 : noise < -0.5 ? -0.5 : noise))};
}

// How often the float test met a grazing sphere, and how often the bound
// then lacked it.
struct Grazes {
    int met;
    int missing;
};

// Enough grazing spheres were met, and with the margins (`lost` false)
// none was missing from its bound; without them (`lost` true) some were.
inline void expect_grazes(const Grazes &g, bool lost)
{
    EXPECT_GT(g.met, 2000);  // the edges were grazed
    if (lost)
        EXPECT_GT(g.missing, 0) << "of " << g.met;
    else
        EXPECT_EQ(g.missing, 0) << "of " << g.met;
}
