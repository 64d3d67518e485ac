// SPDX-License-Identifier: MIT
#include "lane_probes.h"

// Read before the unit begins, so that their inline functions keep the
// instruction set every caller has.
#include "trace/hit_record.h"
#include "trace/index/scene_index.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/plane_test.h"
#include "trace/kernels/sphere_test.h"

#include "trace/index/leaf_lanes.h"

AVX_UNIT
#include "lane_probe_forms.h"

KindProbes four_lane_probes()
{
    return probes_of<FourLanes>();
}

// Sphere k of the case fills lane k of one full block, which is then tested in a single call
// against the case's first segment; its other segments are not read here.
LaneAnswers leaf_probe(const LaneCase &c)
{
    LeafBlock leaf = {};
    leaf.count = SPHERE_LANES;
    for (int k = 0; k < SPHERE_LANES; ++k) {
        const SphereGeometry &s = c.sphere[k];
        const float centre[3] = {s.center.x, s.center.y, s.center.z};
        for (int a = 0; a < 3; ++a)
            leaf.centre[a][k] = centre[a];
        leaf.centre_squares[k] = centre_squares(s);
        // The cast comes before the product, so the square is exact in double: a radius of 1e-30f
        // gives about 1e-60, where a float product would underflow to 0.
        leaf.radius_squares[k] = (double)s.radius * s.radius;
        leaf.radius[k] = s.radius;
    }
    LaneAnswers answers = {};
    answers.met = leaf_hits(leaf, segment_columns(segment_terms(c.segment[0])), answers.t);
    return answers;
}
END_UNIT
