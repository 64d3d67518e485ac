// SPDX-License-Identifier: MIT
// The sphere test of the index: sphere_hit_t's arithmetic, operation for
// operation and in the same order, with the parts that depend on the
// segment alone or the sphere alone worked out once. Its answers are
// sphere_hit_t's to the bit for the finite, bounded numbers the index
// takes (a differential test holds it to that).
#pragma once

#include <math.h>

#include "trace/hit_record.h"
#include "trace/intersect.h"

// What the test takes from the segment alone: the direction's part is the
// list walk's own (sphere_test_terms), the origin's is added here.
struct SegmentTerms {
    double origin[3];
    double origin_squares[3];
    SphereTestTerms direction;
};

// cx*cx + cy*cy + cz*cz, summed in that order: the first terms of c.
inline double centre_squares(const SphereGeometry &s)
{
    return (double)s.center.x * s.center.x + (double)s.center.y * s.center.y + (double)s.center.z * s.center.z;
}

inline SegmentTerms segment_terms(const RaySegment &s)
{
    const Vector3f &o = s.origin;
    return {{o.x, o.y, o.z}, {(double)o.x * o.x, (double)o.y * o.y, (double)o.z * o.z}, sphere_test_terms(s)};
}

// sphere_hit_t's first test (a = 0 or r = 0) never fails here: the index
// takes no segment with |D|^2 below 1e-24 and no sphere of radius 0. With
// a > 0 the far root is never below the near one (every rounding on the
// way keeps the order), so the near root decides alone when it lies at or
// past HIT_T_MIN; sphere_hit_t's other conditions then follow.
inline int indexed_sphere_hit_t(const SphereGeometry &sphere, double centre_squares, const SegmentTerms &s,
                                float *t)
{
    const double c[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
    const double *o = s.origin;
    const SphereTestTerms &d = s.direction;
    float b = (float)(d.twice_dir[0] * (o[0] - c[0]) + d.twice_dir[1] * (o[1] - c[1]) +
                      d.twice_dir[2] * (o[2] - c[2]));
    float cc = (float)(centre_squares + s.origin_squares[0] + s.origin_squares[1] + s.origin_squares[2] +
                       2.0f * (-c[0] * o[0] - c[1] * o[1] - c[2] * o[2]) - (double)sphere.radius * sphere.radius);
    float discriminant = (float)((double)b * b - d.four_a * cc);
    if (discriminant < 0.0f)
        return 0;
    float root = stored_float((float)sqrt((double)discriminant));
    float near_root = (float)((-(double)b - root) / d.twice_a);
    if (near_root >= HIT_T_MIN) {
        *t = near_root;
        return near_root <= SEGMENT_END;
    }
    float far_root = (float)((-(double)b + root) / d.twice_a);
    *t = far_root;
    return far_root >= HIT_T_MIN;
}
