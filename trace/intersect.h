// Where a ray segment meets one object. With a record the hit is filled in;
// without one only the yes or no is asked for (the shadow test).
#pragma once

#include <math.h>

#include "scene/scene_model.h"
#include "trace/vector.h"

// The window's far end: t = 1 is origin + dir.
constexpr double SEGMENT_END = 1.0;
// Below this |N . D| a segment counts as parallel to a plane.
constexpr double PARALLEL_LIMIT = HIT_T_MIN;

// The two halves of each test: whether the segment meets the object and at
// which t, then the record of that hit. Together they are the test with a
// record; the first alone is the yes-or-no test.
int sphere_hit_t(const SphereGeometry &sphere, RaySegment segment, float *t);
void sphere_record(const SphereGeometry &sphere, RaySegment segment, float t, HitRecord *hit);
void plane_record(const PlaneGeometry &plane, RaySegment segment, float t, HitRecord *hit);
void object_record(const SceneObject &object, RaySegment segment, float t, HitRecord *hit);

// Inline, as planes are tried by every search.
inline int plane_hit_t(const PlaneGeometry &plane, RaySegment segment, float *t)
{
    const Vector3f &n = plane.normal;
    double denominator = vec_dot(n, segment.dir);
    if (fabs(denominator) < PARALLEL_LIMIT)
        return 0;
    Vector3f v = vec_sub(segment.origin, plane.point);
    double numerator = -vec_dot(n, v);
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

inline int object_hit_t(const SceneObject &object, RaySegment segment, float *t)
{
    switch (object.type) {
    case OBJECT_SPHERE:
        return sphere_hit_t(object.sphere, segment, t);
    case OBJECT_PLANE:
        return plane_hit_t(object.plane, segment, t);
    default:
        return 0;
    }
}

int intersect_sphere(const SphereGeometry &sphere, RaySegment segment, HitRecord *hit);
int intersect_plane(const PlaneGeometry &plane, RaySegment segment, HitRecord *hit);
int intersect_object(const SceneObject &object, RaySegment segment, HitRecord *hit);
