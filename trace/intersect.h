// SPDX-License-Identifier: MIT
// Where a ray segment meets one object. With a record the hit is filled in;
// without one only the yes or no is asked for (the shadow test).
#pragma once

#include <math.h>

#include "scene/scene_model.h"
#include "trace/hit_record.h"
#include "trace/kernels/plane_test.h"
#include "trace/kernels/sphere_test.h"

// The two halves of each test: whether the segment meets the object and at
// which t, then the record of that hit. Together they are the test with a
// record; the first alone is the yes-or-no test.
void sphere_record(const SphereGeometry &sphere, const RaySegment &segment, float t, HitRecord *hit);
void plane_record(const PlaneGeometry &plane, const RaySegment &segment, float t, HitRecord *hit);
void object_record(const SceneObject &object, const RaySegment &segment, float t, HitRecord *hit);

// The tests are inline: every search tries them, most of them in a loop.
// The sphere and plane tests themselves are in kernels/.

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

int intersect_sphere(const SphereGeometry &sphere, const RaySegment &segment, HitRecord *hit);
int intersect_plane(const PlaneGeometry &plane, const RaySegment &segment, HitRecord *hit);
int intersect_object(const SceneObject &object, const RaySegment &segment, HitRecord *hit);
