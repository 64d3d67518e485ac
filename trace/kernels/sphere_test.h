// SPDX-License-Identifier: MIT
// The sphere test in scalar code, in its two forms: the reference, which
// every other form answers as to the bit (the list walk's, and the lanes'
// in sphere_lanes.h), and the index's bounded form, the same operations in
// the same order with what depends on the segment alone or the sphere alone
// worked out once.
//
// The reference: intersect.h's tests and searches, the list walk
// (hit_search.cpp), the objects outside the index. The bounded form: the
// index's leaves under nodes of four (scene_index.cpp) and its blocker
// cache.
#pragma once

#include <math.h>

#include "scene/scene_model.h"
#include "trace/hit_record.h"

// A discriminant below 0, told from its bits (on the x87 a compare goes
// through the status word). A NaN with its sign bit set goes this way too:
// both forms of the test come to a miss for a NaN all the same.
inline bool below_zero(float discriminant)
{
    return __builtin_bit_cast(uint32_t, discriminant) > NEGATIVE_ZERO_BITS;
}

// c = |O - C|^2 - r^2 in its expanded form, summed in this order.
inline float sphere_c(Vector3f c, Vector3f o, float r)
{
    return (float)((double)c.x * c.x + (double)c.y * c.y + (double)c.z * c.z + (double)o.x * o.x +
                   (double)o.y * o.y + (double)o.z * o.z +
                   2.0f * (-(double)c.x * o.x - (double)c.y * o.y - (double)c.z * o.z) -
                   (double)r * r);
}

// What the sphere test takes from the segment alone: the same for every
// sphere a search tries the segment on, so worked out once for them all.
struct SphereTestTerms {
    float a;  // |D|^2
    double twice_dir[3];
    double twice_a;
    double four_a;
};

inline SphereTestTerms sphere_test_terms(const RaySegment &segment)
{
    const Vector3f &d = segment.dir;
    float a = (float)vec_dot(d, d);
    return {a, {2.0f * (double)d.x, 2.0f * (double)d.y, 2.0f * (double)d.z}, 2.0f * (double)a, 4.0f * (double)a};
}

// With c = sphere_c(centre, origin, radius) given: the same for every
// segment from one origin, as a point's shadow segments to its lights.
inline int sphere_hit_t(const SphereGeometry &sphere, const RaySegment &segment, const SphereTestTerms &terms,
                        float cc, float *t)
{
    const Vector3f &o = segment.origin;
    const Vector3f &c = sphere.center;

    // A zero-length segment reaches nothing, and a sphere of radius 0 has no
    // surface to meet (its normal would be 0/0).
    if (is_zero(terms.a) || is_zero(sphere.radius))
        return 0;
    float b = (float)(terms.twice_dir[0] * ((double)o.x - c.x) + terms.twice_dir[1] * ((double)o.y - c.y) +
                      terms.twice_dir[2] * ((double)o.z - c.z));

    float discriminant = (float)((double)b * b - terms.four_a * cc);
    if (below_zero(discriminant))
        return 0;
    float s = stored_float((float)sqrt((double)discriminant));
    float far_root = (float)((-(double)b + s) / terms.twice_a);
    float near_root = (float)((-(double)b - s) / terms.twice_a);

    // One root at or past the near end and one at or before the far end make
    // a hit, even when no single root lies inside the window.
    bool reaches = far_root >= HIT_T_MIN || near_root >= HIT_T_MIN;
    bool starts_before_end = far_root <= SEGMENT_END || near_root <= SEGMENT_END;
    if (!reaches || !starts_before_end)
        return 0;
    // Inside the sphere the far root is taken even when it lies beyond 1.
    *t = near_root >= HIT_T_MIN ? near_root : far_root;
    return 1;
}

inline int sphere_hit_t(const SphereGeometry &sphere, const RaySegment &segment, const SphereTestTerms &terms,
                        float *t)
{
    return sphere_hit_t(sphere, segment, terms, sphere_c(sphere.center, segment.origin, sphere.radius), t);
}

inline int sphere_hit_t(const SphereGeometry &sphere, const RaySegment &segment, float *t)
{
    return sphere_hit_t(sphere, segment, sphere_test_terms(segment), t);
}

// The index's form. Its answers are sphere_hit_t's to the bit for the
// finite, bounded numbers the index takes (a differential test holds it to
// that).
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
    if (below_zero(discriminant))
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
