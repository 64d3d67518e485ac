// SPDX-License-Identifier: MIT
#include "trace/intersect.h"

#include <math.h>

// Mirrors the segment's own direction about the normal and makes it unit.
__attribute__((always_inline)) static inline Vector3f unit_reflection(Vector3f dir, Vector3f normal)
{
    Vector3f reflected = vec_reflect(dir, normal);
    return vec_div(reflected, vec_length(reflected));
}

// Gives origin + t * dir for each axis: origin.x 1, dir.x 2 and t 0.5 give 2.
static Vector3f point_at(const RaySegment &s, float t)
{
    // Widening t first keeps each product of two floats exact in double; only the sum and the
    // final store round.
    return {(float)((double)t * s.dir.x + s.origin.x), (float)((double)t * s.dir.y + s.origin.y),
            (float)((double)t * s.dir.z + s.origin.z)};
}

// Rechecks nothing: t must come from a successful test of this sphere and segment, and hit must
// not be null.
void sphere_record(const SphereGeometry &sphere, const RaySegment &segment, float t, HitRecord *hit)
{
    const Vector3f &c = sphere.center;
    float r = sphere.radius;
    Vector3f point = point_at(segment, t);
    // Works from the point already rounded to float, and divides by the radius instead of
    // normalising: centre.x 1, radius 2 and point.x 3 give 1.
    Vector3f normal = {(float)(((double)point.x - c.x) / r), (float)(((double)point.y - c.y) / r),
                       (float)(((double)point.z - c.z) / r)};
    *hit = {point, normal, unit_reflection(segment.dir, normal), t};
}

void plane_record(const PlaneGeometry &plane, const RaySegment &segment, float t, HitRecord *hit)
{
    // t * d and d * t are the same product: one point_at serves both shapes.
    *hit = {point_at(segment, t), plane.normal, unit_reflection(segment.dir, plane.normal), t};
}

void object_record(const SceneObject &object, const RaySegment &segment, float t, HitRecord *hit)
{
    // Every type but a sphere is read as a plane here, so the type must be settled beforehand.
    if (object.type == OBJECT_SPHERE)
        sphere_record(object.sphere, segment, t, hit);
    else
        plane_record(object.plane, segment, t, hit);
}

int intersect_sphere(const SphereGeometry &sphere, const RaySegment &segment, HitRecord *hit)
{
    float t;
    // On a miss *hit keeps its old contents.
    if (!sphere_hit_t(sphere, segment, &t))
        return 0;
    if (hit)
        sphere_record(sphere, segment, t, hit);
    return 1;
}

int intersect_plane(const PlaneGeometry &plane, const RaySegment &segment, HitRecord *hit)
{
    float t;
    if (!plane_hit_t(plane, segment, &t))
        return 0;
    if (hit)
        plane_record(plane, segment, t, hit);
    return 1;
}

int intersect_object(const SceneObject &object, const RaySegment &segment, HitRecord *hit)
{
    float t;
    // Types other than sphere and plane answer 0 here, so they never reach object_record's else
    // branch.
    if (!object_hit_t(object, segment, &t))
        return 0;
    if (hit)
        object_record(object, segment, t, hit);
    return 1;
}
