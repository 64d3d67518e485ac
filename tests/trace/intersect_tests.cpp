// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <math.h>

#include <random>

#include "test_support.h"
#include "trace/intersect.h"

namespace {

// Holds intersect_object to exact answers for one object against one segment: a table of
// hand-worked spheres and planes, then separate tests for the edges of the t window, an unknown
// type, NaN directions and the rounding of the normal. The two helpers build the tagged objects.
// Results go through same_bits, so a t or normal that is merely close does not pass. A hit's t
// counts in lengths of the segment's direction, which need not be 1.
SceneObject sphere(Vector3f center, float radius)
{
    SceneObject o = {};
    o.type = OBJECT_SPHERE;
    o.sphere = {center, radius};
    return o;
}

SceneObject plane(Vector3f point, Vector3f normal)
{
    SceneObject o = {};
    o.type = OBJECT_PLANE;
    o.plane = {point, normal};
    return o;
}

struct HitCase {
    const char *name;
    SceneObject object;
    RaySegment segment;
    int hit;
    HitRecord expected;  // checked only for hits
};

// Fills the expected column for misses; the loop moves on before reading it.
const HitRecord NONE = {};

TEST(IntersectTest, HitTable)
{
    // From z = -10 along 20, a sphere of radius 5 at 0 has roots 5/20 = 0.25 and 15/20 = 0.75, and
    // the nearer is kept; along 4 they are 1.25 and 3.75, both past the end. Wholly inside, the
    // roots are -4.5 and 5.5: a hit with t beyond 1. The nearly parallel row would give a t of
    // about 0.11, so its tiny slope, not the window, makes it a miss.
    const HitCase cases[] = {
        {"sphere in front", sphere({0, 0, 0}, 5), {{0, 0, -10}, {0, 0, 20}}, 1,
         {{0, 0, -5}, {0, 0, -1}, {0, 0, -1}, 0.25f}},
        {"sphere beyond the end", sphere({0, 0, 0}, 5), {{0, 0, -10}, {0, 0, 4}}, 0, NONE},
        {"from the centre", sphere({0, 0, 0}, 10), {{0, 0, 0}, {1, 0, 0}}, 1,
         {{10, 0, 0}, {1, 0, 0}, {-1, 0, 0}, 10}},
        {"negative radius turns the normal in", sphere({0, 0, 0}, -10), {{0, 0, 0}, {1, 0, 0}}, 1,
         {{10, 0, 0}, {-1, -0.0f, -0.0f}, {-1, 0, 0}, 10}},
        {"segment wholly inside", sphere({0, 0, 0}, 10), {{0, 0, -1}, {0, 0, 2}}, 1,
         {{0, 0, 10}, {0, 0, 1}, {0, 0, -1}, 5.5f}},
        {"segment ends before the sphere", sphere({0, 0, 10}, 1), {{0, 0, 0}, {0, 0, 5}}, 0, NONE},
        {"segment starts beyond the sphere", sphere({0, 0, -10}, 1), {{0, 0, 0}, {0, 0, 5}}, 0, NONE},
        {"root of exactly 1", sphere({0, 0, 6}, 1), {{0, 0, 0}, {0, 0, 5}}, 1,
         {{0, 0, 5}, {0, 0, -1}, {0, 0, -1}, 1}},
        {"zero-length segment", sphere({0, 0, 0}, 1), {{0, 0, 0}, {0, 0, 0}}, 0, NONE},
        {"radius 0 through the centre", sphere({0, 0, 5}, 0), {{0, 0, 0}, {0, 0, 10}}, 0, NONE},
        {"radius -0 through the centre", sphere({0, 0, 5}, -0.0f), {{0, 0, 0}, {0, 0, 10}}, 0, NONE},
        {"touching: a discriminant of exactly 0", sphere({0, 1, 5}, 1), {{0, 0, 0}, {0, 0, 10}}, 1,
         {{0, 0, 5}, {0, -1, 0}, {0, 0, 1}, 0.5f}},
        {"a discriminant of infinity less infinity", sphere({3e38f, 0, 0}, 1), {{0, 0, 0}, {1e30f, 0, 0}}, 0,
         NONE},
        {"plane from above", plane({0, 0, 0}, {0, 1, 0}), {{0, 5, 0}, {0, -10, 0}}, 1,
         {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, 0.5f}},
        {"plane from below keeps its normal", plane({0, 0, 0}, {0, 1, 0}), {{0, -5, 0}, {0, 10, 0}}, 1,
         {{0, 0, 0}, {0, 1, 0}, {0, -1, 0}, 0.5f}},
        {"plane beyond the end", plane({0, 0, 0}, {0, 1, 0}), {{0, 15, 0}, {0, -10, 0}}, 0, NONE},
        {"plane behind the start", plane({0, 0, 0}, {0, 1, 0}), {{0, 5, 0}, {0, 10, 0}}, 0, NONE},
        {"parallel to the plane", plane({0, 0, 0}, {0, 1, 0}), {{0, 0, 0}, {5, 0, 0}}, 0, NONE},
        {"nearly parallel", plane({0, 0, 0}, {0, 1, 0}), {{0, 1e-7f, 0}, {1, -9e-7f, 0}}, 0, NONE},
        {"zero normal", plane({0, 0, 0}, {0, 0, 0}), {{0, 5, 0}, {0, -10, 0}}, 0, NONE},
    };
    for (const HitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects a t of 7, so a record left unwritten cannot pass for a hit.
        HitRecord hit = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, 7};
        ASSERT_EQ(intersect_object(c.object, c.segment, &hit), c.hit);
        EXPECT_EQ(intersect_object(c.object, c.segment, nullptr), c.hit);
        if (!c.hit) {
            EXPECT_TRUE(same_bits(hit.t, 7));  // a miss leaves the record alone
            continue;
        }
        EXPECT_TRUE(same_bits(hit.point, c.expected.point));
        EXPECT_TRUE(same_bits(hit.normal, c.expected.normal));
        EXPECT_TRUE(same_bits(hit.reflect_dir, c.expected.reflect_dir));
        EXPECT_TRUE(same_bits(hit.t, c.expected.t));
    }
}

TEST(IntersectTest, NearEndIsTheDoubleOneMillionth)
{
    // A plane root that rounds to the float nearest 1e-6 lies below the
    // double 1e-6 and is outside the window.
    float nearest = 1e-6f;
    // Compared in double, where 1e-6f is about 9.99999997e-7; the two checks below rest on its
    // being the lower one.
    ASSERT_LT((double)nearest, HIT_T_MIN);
    SceneObject floor = plane({0, 0, 0}, {0, 1, 0});
    // Falling at 1 per unit of t, the root equals the starting height.
    EXPECT_EQ(intersect_object(floor, {{0, nearest, 0}, {0, -1, 0}}, nullptr), 0);
    float above = nextafterf(nearest, 1.0f);
    EXPECT_EQ(intersect_object(floor, {{0, above, 0}, {0, -1, 0}}, nullptr), 1);
}

TEST(IntersectTest, OneRootEachSideOfTheWindowIsAHit)
{
    // Roots -0.5 and 1.5: neither lies inside [1e-6, 1], yet the far one is
    // past the near end and the near one before the far end.
    SceneObject s = sphere({0, 0, 0.5f}, 1);
    HitRecord hit;
    ASSERT_EQ(intersect_object(s, {{0, 0, 0}, {0, 0, 1}}, &hit), 1);
    // The t is not clamped to 1, so a hit can lie past the segment's end.
    EXPECT_TRUE(same_bits(hit.t, 1.5f));
}

TEST(IntersectTest, UnknownTypeNeverHits)
{
    // Read as a sphere this would be met at t 0.25, so only the type can make it a miss.
    SceneObject o = sphere({0, 0, 0}, 5);
    o.type = 3;
    HitRecord hit = {};
    hit.t = 42;
    EXPECT_EQ(intersect_object(o, {{0, 0, -10}, {0, 0, 20}}, &hit), 0);
    EXPECT_TRUE(same_bits(hit.t, 42));
}

TEST(IntersectTest, NaNSegmentsMeetNothing)
{
    // Ordered comparisons with a NaN are false, so a test phrased as rejecting a t outside the
    // window would let these through.
    float nan = __builtin_nanf("");
    RaySegment s = {{0, 0, -10}, {nan, nan, nan}};
    EXPECT_EQ(intersect_object(sphere({0, 0, 0}, 5), s, nullptr), 0);
    EXPECT_EQ(intersect_object(plane({0, 0, 0}, {0, 0, 1}), s, nullptr), 0);
}

}  // namespace

namespace {

// The normal is made from the point as stored, rounded to float: an
// optimiser that keeps the point in double for it changes pixels.
TEST(IntersectTest, NormalFollowsFromTheStoredPoint)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-5, 5);
    int hits = 0;
    for (int i = 0; i < 200000; ++i) {
        // The radius comes from the same range as the centre, so about half are negative and turn
        // the normal inward.
        SceneObject s = sphere({place(random), place(random), place(random)}, place(random));
        RaySegment seg = {{place(random), place(random), place(random)},
                          {place(random) * 100, place(random) * 100, place(random) * 100}};
        HitRecord hit;
        if (!intersect_object(s, seg, &hit))
            continue;
        ++hits;
        // Being volatile, each coordinate is read back as a float, so the expected normal cannot
        // use a wider copy.
        volatile float stored[3] = {hit.point.x, hit.point.y, hit.point.z};
        const Vector3f &c = s.sphere.center;
        double r = s.sphere.radius;
        Vector3f expected = {(float)((stored[0] - (double)c.x) / r), (float)((stored[1] - (double)c.y) / r),
                             (float)((stored[2] - (double)c.z) / r)};
        ASSERT_TRUE(same_bits(hit.normal, expected)) << i;
    }
    // Keeps the loop from passing with few or no hits to check.
    EXPECT_GT(hits, 10000);
}

}  // namespace
