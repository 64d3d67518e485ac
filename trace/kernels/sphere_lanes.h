// SPDX-License-Identifier: MIT
// The sphere test in the double lanes of a lane kind, a test in each lane:
// sphere_hit_t's operations in its order, each float variable of it a round
// trip through float, so every lane answers as sphere_hit_t does, to the
// bit. The lanes hold spheres or segments, as the caller lays them out:
//   spheres, one segment: a small scene's batches (list_search.cpp), an
//     index leaf's block (scene_index.cpp, point_walks.cpp);
//   segments, one sphere: a packet of segments (packet_search.h), a point's
//     shadow segments (point_shadows.h).
// For the bounded numbers the index takes, its answers are also those of
// indexed_sphere_hit_t, whose shortcut they need not take.
//
// Included inside the unit of the kinds it serves (see lane_kinds.h), with
// its own headers read before that unit begins. Its functions have internal
// linkage: the copy a unit makes for its instruction set stays its own.
#pragma once

#if defined(__SSE2__)
#include "trace/hit_record.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/sphere_test.h"

namespace {

// What the test takes from the origin and the sphere alone: O - C and
// c = sphere_c, the same for every segment from that origin.
template <class L>
struct SphereLanesFrom {
    typename L::Real offset[3];
    typename L::Real cc;
};

// And from the direction alone: 2D, and a = |D|^2 rounded to float as 2a
// and 4a.
template <class L>
struct SphereLanesAlong {
    typename L::Real twice_dir[3];
    typename L::Real twice_a, four_a;
};

// The lanes where a != 0: a segment of a = 0 meets no sphere, and its lanes
// must be left out of the test's `live` (2a is 0 just where a is).
template <class L>
LANE_KERNEL int sphere_lanes_reaching(const SphereLanesAlong<L> &along)
{
    return L::bits(L::differ(along.twice_a, L::zero()));
}

// Centres c with |C|^2 (cx*cx + cy*cy + cz*cz, in that order) and r*r in
// double; origins o with each coordinate squared in double.
template <class L>
LANE_KERNEL SphereLanesFrom<L> sphere_lanes_from(const typename L::Real c[3], typename L::Real centre_squares,
                                                 typename L::Real radius_squares, const typename L::Real o[3],
                                                 const typename L::Real origin_squares[3])
{
    using Real = typename L::Real;
    SphereLanesFrom<L> from;
    for (int k = 0; k < 3; ++k)
        from.offset[k] = o[k] - c[k];
    // sphere_c: |C|^2 + ox^2 + oy^2 + oz^2 + 2 (-cx ox - cy oy - cz oz) - r^2
    Real cross = (L::negated(c[0]) * o[0] - c[1] * o[1]) - c[2] * o[2];
    Real sum = ((centre_squares + origin_squares[0]) + origin_squares[1]) + origin_squares[2];
    from.cc = L::as_float((sum + L::all(2.0) * cross) - radius_squares);
    return from;
}

// A direction in each lane, each coordinate a float's value.
template <class L>
LANE_KERNEL SphereLanesAlong<L> sphere_lanes_along(const typename L::Real d[3])
{
    using Real = typename L::Real;
    Real a = L::as_float((d[0] * d[0] + d[1] * d[1]) + d[2] * d[2]);
    Real two = L::all(2.0);
    // Field by field: an aggregate made at once is copied through general
    // registers where it lands in an array.
    SphereLanesAlong<L> along;
    for (int k = 0; k < 3; ++k)
        along.twice_dir[k] = two * d[k];
    along.twice_a = two * a;
    along.four_a = L::all(4.0) * a;
    return along;
}

// One direction in every lane, from the scalar test's terms (a != 0 there
// is the caller's to ask).
template <class L>
LANE_KERNEL SphereLanesAlong<L> sphere_lanes_along(const SphereTestTerms &d)
{
    SphereLanesAlong<L> along;
    for (int k = 0; k < 3; ++k)
        along.twice_dir[k] = L::all(d.twice_dir[k]);
    along.twice_a = L::all(d.twice_a);
    along.four_a = L::all(d.four_a);
    return along;
}

// The rest of sphere_hit_t: bit k set where lane k meets its sphere, its t
// in t[k] when t is given. `live` (bits) are the lanes that may meet: a
// sphere of radius other than 0 along a segment of a != 0 (see
// sphere_lanes_reaching); the others meet nothing.
template <class L>
LANE_KERNEL int sphere_lanes_hit(const SphereLanesFrom<L> &from, const SphereLanesAlong<L> &along, int live, float *t)
{
    using Real = typename L::Real;
    using Mask = typename L::Mask;
    const typename L::Real *d2 = along.twice_dir;
    // b = 2D . (O - C)
    Real b = L::as_float((d2[0] * from.offset[0] + d2[1] * from.offset[1]) + d2[2] * from.offset[2]);
    Real discriminant = L::as_float(b * b - along.four_a * from.cc);
    // Not below 0 (NaN goes on, as there). Most leaves a walk opens miss
    // all their spheres: no roots to take.
    live &= L::bits(L::not_below(discriminant, L::zero()));
    if (live == 0)
        return 0;
    Real root = L::as_float(L::root(discriminant));
    Real minus_b = L::negated(b);
    Real far_root = L::as_float((minus_b + root) / along.twice_a);
    Real near_root = L::as_float((minus_b - root) / along.twice_a);
    Real t_min = L::all(HIT_T_MIN), end = L::all(SEGMENT_END);
    // One root at or past the near end and one at or before the far end.
    Mask near_reaches = L::at_least(near_root, t_min);
    Mask reaches = L::either(L::at_least(far_root, t_min), near_reaches);
    Mask before_end = L::either(L::at_most(far_root, end), L::at_most(near_root, end));
    // Inside the sphere the far root is taken.
    if (t)
        L::store_floats(t, L::chosen(near_reaches, far_root, near_root));
    return live & L::bits(L::both(reaches, before_end));
}

}  // namespace
#endif
