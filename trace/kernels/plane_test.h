// SPDX-License-Identifier: MIT
// The plane test in scalar code: the reference, which the lanes' form in
// plane_lanes.h answers as to the bit. Its callers: intersect.h's tests,
// the list walk and the objects outside the index.
#pragma once

#include <math.h>

#include "scene/scene_model.h"
#include "trace/hit_record.h"

// Below this |N . D| a segment counts as parallel to a plane.
constexpr double PARALLEL_LIMIT = HIT_T_MIN;

// The part of the plane test that depends on the segment's origin alone.
inline double plane_numerator(const PlaneGeometry &plane, Vector3f origin)
{
    Vector3f v = vec_sub(origin, plane.point);
    return -vec_dot(plane.normal, v);
}

inline int plane_hit_t_from(const PlaneGeometry &plane, double numerator, Vector3f dir, float *t)
{
    double denominator = vec_dot(plane.normal, dir);
    // A quotient of 0 or below fails the test below: no need to divide. Asked
    // first, as it turns away half the segments (those running away from the
    // plane). Where the product underflows, |denominator| is below
    // PARALLEL_LIMIT (a numerator of floats' products is 0 or above 1e-90),
    // a miss either way.
    if (numerator * denominator <= 0.0)
        return 0;
    if (fabs(denominator) < PARALLEL_LIMIT)
        return 0;
    float hit_t = (float)(numerator / denominator);
    if (!(hit_t >= HIT_T_MIN && hit_t <= SEGMENT_END))
        return 0;
    *t = hit_t;
    return 1;
}

inline int plane_hit_t(const PlaneGeometry &plane, const RaySegment &segment, float *t)
{
    return plane_hit_t_from(plane, plane_numerator(plane, segment.origin), segment.dir, t);
}
