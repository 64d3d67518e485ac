// SPDX-License-Identifier: MIT
// The second half of sphere_hit_t in the double lanes of a lane kind, a
// test in each lane: from b and c on, the operations in the scalar test's
// order, each float variable of it a round trip through float. The list's
// wide searches share it. Included inside the unit of the kinds it serves
// (see lane_kinds.h).
#pragma once

#if defined(__SSE2__)
#include "trace/intersect.h"
#include "trace/lane_kinds.h"

namespace {

// What the segment in each lane brings: a = |D|^2 rounded to float, as 2a
// and 4a, and where a != 0 (a segment of a = 0 meets no sphere).
template <class L>
struct WideAlong {
    typename L::Real twice_a, four_a;
    typename L::Mask reaching;
};

// From a, already rounded to float.
template <class L>
WideAlong<L> wide_along(typename L::Real a)
{
    return {L::all(2.0) * a, L::all(4.0) * a, L::differ(a, L::zero())};
}

// b = 2D . (O - C) before its rounding, and c = sphere_c: bit i set where
// lane i meets its sphere, its t in t[i] when t is given.
template <class L>
int wide_sphere_roots(typename L::Real b, typename L::Real cc, const WideAlong<L> &along, float *t)
{
    using Real = typename L::Real;
    using Mask = typename L::Mask;
    b = L::as_float(b);
    Real discriminant = L::as_float(b * b - along.four_a * cc);
    // Not below 0 (NaN goes on, as there).
    Mask live = L::first_not_second(along.reaching, L::below(discriminant, L::zero()));
    if (L::bits(live) == 0)
        return 0;
    Real root = L::as_float(L::root(discriminant));
    Real minus_b = L::negated(b);
    Real far_root = L::as_float((minus_b + root) / along.twice_a);
    Real near_root = L::as_float((minus_b - root) / along.twice_a);
    Real t_min = L::all(HIT_T_MIN), end = L::all(SEGMENT_END);
    Mask near_reaches = L::at_least(near_root, t_min);
    Mask reaches = L::either(L::at_least(far_root, t_min), near_reaches);
    Mask before_end = L::either(L::at_most(far_root, end), L::at_most(near_root, end));
    // Inside the sphere the far root is taken.
    if (t)
        L::store_floats(t, L::chosen(near_reaches, far_root, near_root));
    return L::bits(L::both(live, L::both(reaches, before_end)));
}

}  // namespace
#endif
