// SPDX-License-Identifier: MIT
#include "trace/index/index_box.h"

#include <math.h>

namespace {

// How far the float sphere test can stray from the exact geometry. With
// W = |O - C| + r, rounding b to float moves b^2 / 4a by at most
// 2^-23 |O - C|^2, rounding c and a to float by 2^-24 W^2 each, and the
// doubles that sum c by 2^-48 (|C|^2 + |O|^2 + r^2); the point at a root
// it reports then lies within sqrt(r^2 + E) of the centre, where the
// discriminant's own error and that of the roots add 2^-21 W:
//   E <= 2^-22 W^2 + 2^-48 (|C|^2 + |O|^2 + r^2),
// so sqrt(r^2 + E) <= r + 2^-11 (1 + 2^-10) W + 2^-24 sqrt(|C|^2 + |O|^2 + r^2).
// A box is widened by twice that, and more:
//   M = 2^-10 (far + r_max) + 2^-22 (reach + |O|),
// with `far` no less than the distance from O to the box's farthest
// corner: 1.75 (more than the square root of 3) times the largest
// |O - centre| of the three axes, plus the sum of the half widths; and
// reach the largest sqrt(|C|^2 + r^2).
constexpr double DISTANCE_ERROR = 0x1p-10;
constexpr double ROOT_3_ABOVE = 1.75;
// MAGNITUDE_ERROR = 2^-22 and TINY_MARGIN are in index_box.h, with the
// other numbers segment_origin needs: the walks inline it.

// The test itself runs in float, and must still accept every segment that
// meets the box widened by M exactly. Each float operation is off by at
// most 2^-24 of its result, so a computed slab end errs by no more than
// 2^-21 (|O - centre| + half + M) along its axis; the float test adds to M
//   2^-8 M + 2^-18 half_sum + 1e-20,
// which is more than that (M >= 2^-10 |O - centre|, per axis). The last
// term also covers subnormal results, and components of the direction
// below 2^-70, taken as 0: over the whole segment such a component moves
// less than 1e-21. No product reaches the float range (coordinates stay
// below 1e15, inverses below 2^70), so no infinity or NaN arises; only an
// empty lane's half width (EMPTY_HALF) may give one, and never two that
// meet.
// LANE_SCALE = 1 + 2^-8 (index_box.h).
static_assert(LANE_DISTANCE_ERROR == DISTANCE_ERROR * ROOT_3_ABOVE * LANE_SCALE);
const double LANE_HALF_ERROR = 0x1p-18;
// LANE_TINY_MARGIN (index_box.h) is that last term's.
// For a direction component of 0 the inverse is 2^70 (PARALLEL_DIVISOR): a
// box side on the origin's side gives a large t, one across it a large
// negative t, so the test needs no branch.

// Rounding the centre and half widths to float must never shrink the box:
// the half widths grow by what the centre moved and by a float's rounding
// (BOX_SLACK, index_box.h).

}  // namespace

void add_ball(BallBounds *bounds, const SphereGeometry &sphere)
{
    double r = fabs((double)sphere.radius);
    double c[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
    bounds->max_radius = greater(bounds->max_radius, r);
    bounds->max_reach = greater(bounds->max_reach, sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + r * r));
}

ChildBox bound_child(const double lo[3], const double hi[3], const BallBounds &balls)
{
    ChildBox box;
    double half_sum = 0;
    for (int k = 0; k < 3; ++k) {
        double centre = (lo[k] + hi[k]) / 2;
        box.centre[k] = (float)centre;
        double moved = fabs(centre - box.centre[k]);
        box.half[k] = (float)((hi[k] - lo[k]) / 2 + moved + BOX_SLACK * (fabs(lo[k]) + fabs(hi[k])));
        half_sum += box.half[k];
    }
    // The half widths' part of `far`, and the balls' own.
    double fixed = DISTANCE_ERROR * (half_sum + balls.max_radius) + MAGNITUDE_ERROR * balls.max_reach;
    box.fixed_margin = (float)((fixed * LANE_SCALE + LANE_HALF_ERROR * half_sum) * (1 + BOX_SLACK));
    return box;
}

SegmentLanes segment_lanes(const RaySegment &segment)
{
    SegmentOrigin origin = segment_origin(segment.origin);
    SegmentInverse inverse = segment_inverse(segment.dir);
    SegmentLanes lanes;
    for (int k = 0; k < 3; ++k) {
        lanes.origin[k] = segment_lane_of(origin.origin[k]);
        lanes.inverse[k] = segment_lane_of(inverse.inverse[k]);
        lanes.magnitude[k] = segment_lane_of(inverse.magnitude[k]);
    }
    lanes.origin_margin = segment_lane_of(origin.margin);
    return lanes;
}
