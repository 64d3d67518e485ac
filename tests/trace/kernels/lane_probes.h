// SPDX-License-Identifier: MIT
// Each lane form of the sphere and plane tests, compiled by each
// instruction set's probe unit (probes_sse2.cpp, probes_avx.cpp,
// probes_avx512.cpp) from lane_probe_forms.h, behind plain functions: so
// that a test can hold every lane, winning or not, to the scalar test.
#pragma once

#include "scene/scene_model.h"

const int PROBE_LANES = 8;  // the widest kind's

// Lane k: sphere[k] and segment[k]; the plane is every lane's.
struct LaneCase {
    SphereGeometry sphere[PROBE_LANES];
    RaySegment segment[PROBE_LANES];
    PlaneGeometry plane;
};

// Bit k set where lane k meets, its t in t[k].
struct LaneAnswers {
    int met;
    float t[PROBE_LANES];
};

typedef LaneAnswers (*LaneProbe)(const LaneCase &c);

struct KindProbes {
    int lanes;
    // Lane k: sphere[k] on segment[k], as a packet lays them out.
    LaneProbe sphere;
    // Lane k: sphere[k] on segment[0], the direction's terms the scalar
    // test's, as a small scene's batches lay them out.
    LaneProbe spheres_on_one_segment;
    // Lane k: the plane on segment[k], as a packet lays them out.
    LaneProbe plane;
    // Lane k: the plane on segment[0]'s origin along segment[k]'s direction,
    // the numerator the scalar test's, as a point's shadow segments.
    LaneProbe plane_from_one_point;
};

KindProbes two_lane_probes();
KindProbes four_lane_probes();  // AVX
KindProbes eight_lane_probes();  // AVX-512F

// An index leaf's block of spheres 0 to 3 (radius other than 0), on
// segment[0]; AVX.
LaneAnswers leaf_probe(const LaneCase &c);

// Two lanes whose "either" answers its second mask alone: a sphere test
// that forgets the far root (from inside a sphere). The tests must see it.
KindProbes two_lane_probes_with_a_wrong_predicate();
