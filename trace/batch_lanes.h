// SPDX-License-Identifier: MIT
// A batch's two spheres in the two double lanes of SSE2: what the sphere
// test in lanes (kernels/sphere_lanes.h) takes from a point and the
// spheres alone. For one segment over the batches (list_search.cpp) and a
// point's shadow segments (point_shadows.h).
#pragma once

#if defined(__SSE2__)
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/sphere_lanes.h"
#include "trace/list_batches.h"

namespace {

// A point in both lanes, with each coordinate squared in double.
struct PointInPair {
    TwoLanes::Real o[3];
    TwoLanes::Real squares[3];
};

inline PointInPair point_in_pair(Vector3f point)
{
    using P = TwoLanes;
    return {{P::all(point.x), P::all(point.y), P::all(point.z)},
            {P::all((double)point.x * point.x), P::all((double)point.y * point.y), P::all((double)point.z * point.z)}};
}

// O - C and c for the batch's spheres from the point.
inline SphereLanesFrom<TwoLanes> batch_from(const SphereBatch &b, const PointInPair &point)
{
    using P = TwoLanes;
    const P::Real c[3] = {P::load(b.cx), P::load(b.cy), P::load(b.cz)};
    return sphere_lanes_from<P>(c, P::load(b.centre_squares), P::load(b.radius_squares), point.o, point.squares);
}

// The lanes that hold a sphere of radius other than 0: the others meet
// nothing.
inline int batch_live(const SphereBatch &b)
{
    return TwoLanes::bits(TwoLanes::differ(TwoLanes::load(b.radius), TwoLanes::zero()));
}

}  // namespace
#endif
