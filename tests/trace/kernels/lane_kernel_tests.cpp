// SPDX-License-Identifier: MIT
// Every lane form of the sphere and plane tests against the scalar test,
// lane by lane: the lanes that would not win a search are held to it as
// well as those that would, over the segment kinds that stress the
// rounding.
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

#include "lane_probes.h"
#include "segment_kinds.h"
#include "test_support.h"
#include "trace/index/scene_index.h"
#include "trace/kernels/plane_test.h"
#include "trace/kernels/sphere_test.h"
#include "trace/lane_forms.h"

namespace {

// The scalar test's answers for each lane.
typedef int (*ScalarLane)(const LaneCase &c, int k, float *t);

int sphere_lane(const LaneCase &c, int k, float *t)
{
    return sphere_hit_t(c.sphere[k], c.segment[k], t);
}

int sphere_on_first_segment(const LaneCase &c, int k, float *t)
{
    return sphere_hit_t(c.sphere[k], c.segment[0], t);
}

int plane_lane(const LaneCase &c, int k, float *t)
{
    return plane_hit_t(c.plane, c.segment[k], t);
}

int plane_from_first_origin(const LaneCase &c, int k, float *t)
{
    return plane_hit_t(c.plane, {c.segment[0].origin, c.segment[k].dir}, t);
}

// The lane that a nearest-hit search over the lanes would take: the
// smallest t the scalar test gives, or -1 where none meets.
int winning_lane(const LaneCase &c, int lanes, ScalarLane scalar)
{
    int winner = -1;
    float best = 0;
    for (int k = 0; k < lanes; ++k) {
        float t;
        if (scalar(c, k, &t) && (winner < 0 || t < best)) {
            winner = k;
            best = t;
        }
    }
    return winner;
}

struct Disagreement {
    int lanes_wrong = 0;   // lanes whose answer or t differs
    int not_winning = 0;   // of them, lanes a search would not have taken
    std::string first;     // the first, described
};

// The probe's answers against the scalar test's in each of the first
// `lanes` lanes.
void hold_to_scalar(const LaneCase &c, int lanes, LaneProbe probe, ScalarLane scalar, Disagreement *d)
{
    LaneAnswers answers = probe(c);
    int winner = winning_lane(c, lanes, scalar);
    for (int k = 0; k < lanes; ++k) {
        float t = 0;
        int met = scalar(c, k, &t);
        bool same = (answers.met >> k & 1) == met && (!met || float_bits(answers.t[k]) == float_bits(t));
        if (same)
            continue;
        if (d->lanes_wrong++ == 0) {
            char text[300];
            const RaySegment &s = c.segment[k];
            snprintf(text, sizeof text,
                     "lane %d of %d: from (%.9g, %.9g, %.9g) along (%.9g, %.9g, %.9g), scalar %d t %.9g", k, lanes,
                     s.origin.x, s.origin.y, s.origin.z, s.dir.x, s.dir.y, s.dir.z, met, t);
            d->first = text;
        }
        d->not_winning += k != winner;
    }
    EXPECT_EQ(answers.met >> lanes, 0) << "a lane past the kind's";
}

// A case of the fixture: random spheres, each lane's segment of a random
// kind aimed at one of them; a plane through one of them now and then.
LaneCase random_case(std::mt19937 &random, const World &w)
{
    LaneCase c;
    for (int k = 0; k < PROBE_LANES; ++k)
        c.sphere[k] = random_sphere(random, w, (int)(random() % 1000));
    if (random() % 7 == 0)
        c.sphere[1] = c.sphere[0];  // twins: the same t in two lanes
    SpherePicker some_sphere = [&]() -> const SphereGeometry & { return c.sphere[random() % PROBE_LANES]; };
    for (int k = 0; k < PROBE_LANES; ++k)
        c.segment[k] = random_segment(random, w, some_sphere);
    if (random() % 3 == 0) {  // some segments from one point, as a point's shadow segments leave it
        for (int k = 1; k < PROBE_LANES; ++k)
            c.segment[k].origin = c.segment[0].origin;
    }
    Vector3f n = random_unit(random);
    const SphereGeometry &through = some_sphere();
    c.plane = {random() % 2 ? through.center : c.segment[0].origin, n};
    return c;
}

struct NamedProbe {
    const char *name;
    LaneProbe probe;
    ScalarLane scalar;
};

std::vector<NamedProbe> probes_of(const KindProbes &kind)
{
    return {{"sphere", kind.sphere, sphere_lane},
            {"spheres on one segment", kind.spheres_on_one_segment, sphere_on_first_segment},
            {"plane", kind.plane, plane_lane},
            {"plane from one point", kind.plane_from_one_point, plane_from_first_origin}};
}

// Every probe of the kind over `cases` random cases of each world.
std::vector<Disagreement> disagreements(const KindProbes &kind, int cases, uint32_t seed)
{
    std::vector<NamedProbe> probes = probes_of(kind);
    std::vector<Disagreement> found(probes.size());
    std::mt19937 random(seed);
    for (const World &w : WORLDS)
        for (int i = 0; i < cases; ++i) {
            LaneCase c = random_case(random, w);
            for (size_t p = 0; p < probes.size(); ++p)
                hold_to_scalar(c, kind.lanes, probes[p].probe, probes[p].scalar, &found[p]);
        }
    return found;
}

std::vector<KindProbes> kinds_here()
{
    std::vector<KindProbes> kinds = {two_lane_probes()};
    if (widest_lanes_here() >= 4)
        kinds.push_back(four_lane_probes());
    if (widest_lanes_here() >= 8)
        kinds.push_back(eight_lane_probes());
    return kinds;
}

const int CASES_PER_WORLD = 40000;

}  // namespace

TEST(LaneKernels, EveryLaneOfEveryKindIsTheScalarTest)
{
    for (const KindProbes &kind : kinds_here()) {
        std::vector<NamedProbe> names = probes_of(kind);
        std::vector<Disagreement> found = disagreements(kind, CASES_PER_WORLD, 20270104);
        for (size_t p = 0; p < found.size(); ++p)
            EXPECT_EQ(found[p].lanes_wrong, 0) << kind.lanes << " lanes, " << names[p].name << ": " << found[p].first;
    }
}

// A leaf's block under the nodes of eight (AVX): each of its four spheres
// against the scalar test on one segment the index answers for (it takes
// none of a = 0, which the leaf does not ask about).
TEST(LaneKernels, EveryLaneOfAnIndexLeafIsTheScalarTest)
{
    if (widest_lanes_here() < 4)
        GTEST_SKIP() << "no AVX here";
    std::mt19937 random(104);
    Disagreement d;
    for (const World &w : WORLDS)
        for (int i = 0; i < CASES_PER_WORLD; ++i) {
            LaneCase c = random_case(random, w);
            if (!index_can_answer(c.segment[0]))
                continue;
            for (int k = 0; k < 4; ++k)
                if (c.sphere[k].radius == 0.0f)
                    c.sphere[k].radius = 1.0f;  // the index holds no sphere of radius 0
            hold_to_scalar(c, 4, leaf_probe, sphere_on_first_segment, &d);
        }
    EXPECT_EQ(d.lanes_wrong, 0) << d.first;
}

// The check itself: a sphere test that forgets the far root is caught, in
// lanes a nearest-hit search would not have taken too (where a comparison
// of winners sees nothing). From inside a large sphere (lane 0, met at its
// far root, t 0.5) past a small one (lane 1, met first, t 0.2).
TEST(LaneKernels, AWrongPredicateInALaneThatDoesNotWinIsCaught)
{
    KindProbes wrong = two_lane_probes_with_a_wrong_predicate();
    LaneCase inside = {};
    inside.sphere[0] = {{0, 0, 0}, 10};
    inside.sphere[1] = {{5, 0, 0}, 1};
    inside.segment[0] = {{0, 0, 0}, {20, 0, 0}};
    ASSERT_EQ(winning_lane(inside, 2, sphere_on_first_segment), 1);
    Disagreement d;
    hold_to_scalar(inside, 2, wrong.spheres_on_one_segment, sphere_on_first_segment, &d);
    EXPECT_EQ(d.lanes_wrong, 1);
    EXPECT_EQ(d.not_winning, 1);
    // And over the fixture, in non-winning lanes among others.
    std::vector<Disagreement> found = disagreements(wrong, CASES_PER_WORLD / 10, 7);
    EXPECT_GT(found[1].not_winning, 0);
    EXPECT_GT(found[0].lanes_wrong, 0);
}
