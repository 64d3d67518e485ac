// SPDX-License-Identifier: MIT
// The plane test in the double lanes of a lane kind, a segment in each
// lane: plane_hit_t's operations in its order, so every lane answers as
// plane_hit_t does, to the bit. Its callers: a packet of segments
// (packet_search.h) and a point's shadow segments (point_shadows.h).
//
// Included inside the unit of the kinds it serves, as sphere_lanes.h is.
#pragma once

#if defined(__SSE2__)
#include "trace/hit_record.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/plane_test.h"

namespace {

// The plane's normal in every lane.
template <class L>
struct PlaneLanes {
    typename L::Real normal[3];
};

template <class L>
LANE_KERNEL PlaneLanes<L> plane_lanes(const PlaneGeometry &plane)
{
    return {{L::all(plane.normal.x), L::all(plane.normal.y), L::all(plane.normal.z)}};
}

// plane_numerator for an origin in each lane: -(N . (O - P)), O - P
// rounded to float per axis.
template <class L>
LANE_KERNEL typename L::Real plane_lanes_numerator(const PlaneGeometry &plane, const PlaneLanes<L> &p,
                                                   const typename L::Real origin[3])
{
    using Real = typename L::Real;
    const Real point[3] = {L::all(plane.point.x), L::all(plane.point.y), L::all(plane.point.z)};
    Real v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = L::as_float(origin[k] - point[k]);
    const Real *n = p.normal;
    return L::negated((n[0] * v[0] + n[1] * v[1]) + n[2] * v[2]);
}

// plane_hit_t_from: bit k set where lane k's segment meets the plane, its t
// in t[k] when t is given.
template <class L>
LANE_KERNEL int plane_lanes_hit(const PlaneLanes<L> &p, typename L::Real numerator, const typename L::Real dir[3],
                                float *t)
{
    using Real = typename L::Real;
    using Mask = typename L::Mask;
    const Real *n = p.normal;
    Real denominator = (n[0] * dir[0] + n[1] * dir[1]) + n[2] * dir[2];
    // The "not" comparisons let NaN on, as the scalar test does.
    Mask met = L::both(L::not_below(L::magnitude(denominator), L::all(PARALLEL_LIMIT)),
                       L::not_at_most(numerator * denominator, L::zero()));
    if (L::bits(met) == 0)
        return 0;
    Real quotient = L::as_float(numerator / denominator);
    met = L::both(met, L::both(L::at_least(quotient, L::all(HIT_T_MIN)), L::at_most(quotient, L::all(SEGMENT_END))));
    if (t)
        L::store_floats(t, quotient);
    return L::bits(met);
}

}  // namespace
#endif
