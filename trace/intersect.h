// SPDX-License-Identifier: MIT
// Where a ray segment meets one object. With a record the hit is filled in;
// without one only the yes or no is asked for (the shadow test).
#pragma once

#include <math.h>

#include "scene/scene_model.h"
#include "trace/hit_record.h"

// The window's far end: t = 1 is origin + dir.
constexpr double SEGMENT_END = 1.0;
// Below this |N . D| a segment counts as parallel to a plane.
constexpr double PARALLEL_LIMIT = HIT_T_MIN;

// The two halves of each test: whether the segment meets the object and at
// which t, then the record of that hit. Together they are the test with a
// record; the first alone is the yes-or-no test.
void sphere_record(const SphereGeometry &sphere, RaySegment segment, float t, HitRecord *hit);
void plane_record(const PlaneGeometry &plane, RaySegment segment, float t, HitRecord *hit);
void object_record(const SceneObject &object, RaySegment segment, float t, HitRecord *hit);

// The tests are inline: every search tries them, most of them in a loop.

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
    if (terms.a == 0.0f || sphere.radius == 0.0f)
        return 0;
    float b = (float)(terms.twice_dir[0] * ((double)o.x - c.x) + terms.twice_dir[1] * ((double)o.y - c.y) +
                      terms.twice_dir[2] * ((double)o.z - c.z));

    float discriminant = (float)((double)b * b - terms.four_a * cc);
    if (discriminant < 0.0f)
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

// The part of the plane test that depends on the segment's origin alone.
inline double plane_numerator(const PlaneGeometry &plane, Vector3f origin)
{
    Vector3f v = vec_sub(origin, plane.point);
    return -vec_dot(plane.normal, v);
}

inline int plane_hit_t_from(const PlaneGeometry &plane, double numerator, Vector3f dir, float *t)
{
    double denominator = vec_dot(plane.normal, dir);
    if (fabs(denominator) < PARALLEL_LIMIT)
        return 0;
    // A quotient of 0 or below fails the test below: no need to divide. (The
    // product cannot underflow: |denominator| >= PARALLEL_LIMIT, and a
    // numerator of floats' products is 0 or above 1e-90.)
    if (numerator * denominator <= 0.0)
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

// With the sphere test's terms worked out once for a search's segment.
inline int object_hit_t(const SceneObject &object, const RaySegment &segment, const SphereTestTerms &terms,
                        float *t)
{
    switch (object.type) {
    case OBJECT_SPHERE:
        return sphere_hit_t(object.sphere, segment, terms, t);
    case OBJECT_PLANE:
        return plane_hit_t(object.plane, segment, t);
    default:
        return 0;
    }
}

inline int object_hit_t(const SceneObject &object, const RaySegment &segment, float *t)
{
    return object_hit_t(object, segment, sphere_test_terms(segment), t);
}

// Which of a point's lights in `open` (bits) the object meets on its
// segment from `point` along to_light[i]: object_hit_t's answers, with
// what the test takes from the point alone (a sphere's c, a plane's
// numerator) worked out once for them all; terms[i] are the segments'.
inline uint32_t lights_met_by(const SceneObject &object, Vector3f point, const Vector3f to_light[],
                              const SphereTestTerms terms[], uint32_t open)
{
    bool sphere = object.type == OBJECT_SPHERE;
    if (!sphere && object.type != OBJECT_PLANE)
        return 0;
    float cc = sphere ? sphere_c(object.sphere.center, point, object.sphere.radius) : 0.0f;
    double numerator = sphere ? 0.0 : plane_numerator(object.plane, point);
    uint32_t met = 0;
    float t;
    for (uint32_t left = open; left; left &= left - 1) {
        int i = __builtin_ctz(left);
        bool hit = sphere ? sphere_hit_t(object.sphere, {point, to_light[i]}, terms[i], cc, &t)
                          : plane_hit_t_from(object.plane, numerator, to_light[i], &t);
        met |= (uint32_t)hit << i;
    }
    return met;
}

int intersect_sphere(const SphereGeometry &sphere, RaySegment segment, HitRecord *hit);
int intersect_plane(const PlaneGeometry &plane, RaySegment segment, HitRecord *hit);
int intersect_object(const SceneObject &object, RaySegment segment, HitRecord *hit);
