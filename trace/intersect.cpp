#include "trace/intersect.h"

#include <math.h>

// Mirrors the segment's own direction about the normal and makes it unit.
static Vector3f unit_reflection(Vector3f dir, Vector3f normal)
{
    Vector3f reflected = vec_reflect(dir, normal);
    return vec_div(reflected, vec_length(reflected));
}

static Vector3f point_at(RaySegment s, float t)
{
    return {(float)((double)t * s.dir.x + s.origin.x), (float)((double)t * s.dir.y + s.origin.y),
            (float)((double)t * s.dir.z + s.origin.z)};
}

// c = |O - C|^2 - r^2 in its expanded form, summed in this order.
static float sphere_c(Vector3f c, Vector3f o, float r)
{
    return (float)((double)c.x * c.x + (double)c.y * c.y + (double)c.z * c.z + (double)o.x * o.x +
                   (double)o.y * o.y + (double)o.z * o.z +
                   2.0f * (-(double)c.x * o.x - (double)c.y * o.y - (double)c.z * o.z) -
                   (double)r * r);
}

int sphere_hit_t(const SphereGeometry &sphere, RaySegment segment, float *t)
{
    const Vector3f &o = segment.origin;
    const Vector3f &d = segment.dir;
    const Vector3f &c = sphere.center;
    float r = sphere.radius;

    float a = (float)vec_dot(d, d);
    // A zero-length segment reaches nothing, and a sphere of radius 0 has no
    // surface to meet (its normal would be 0/0).
    if (a == 0.0f || r == 0.0f)
        return 0;
    float b = (float)((2.0f * (double)d.x) * ((double)o.x - c.x) +
                      (2.0f * (double)d.y) * ((double)o.y - c.y) +
                      (2.0f * (double)d.z) * ((double)o.z - c.z));
    float cc = sphere_c(c, o, r);

    float discriminant = (float)((double)b * b - (4.0f * (double)a) * cc);
    if (discriminant < 0.0f)
        return 0;
    float s = (float)sqrt((double)discriminant);
    float far_root = (float)((-(double)b + s) / (2.0f * (double)a));
    float near_root = (float)((-(double)b - s) / (2.0f * (double)a));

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

void sphere_record(const SphereGeometry &sphere, RaySegment segment, float t, HitRecord *hit)
{
    const Vector3f &c = sphere.center;
    float r = sphere.radius;
    Vector3f point = point_at(segment, t);
    Vector3f normal = {(float)(((double)point.x - c.x) / r), (float)(((double)point.y - c.y) / r),
                       (float)(((double)point.z - c.z) / r)};
    *hit = {point, normal, unit_reflection(segment.dir, normal), t};
}

void plane_record(const PlaneGeometry &plane, RaySegment segment, float t, HitRecord *hit)
{
    const Vector3f &d = segment.dir;
    Vector3f point = {(float)((double)d.x * t + segment.origin.x), (float)((double)d.y * t + segment.origin.y),
                      (float)((double)d.z * t + segment.origin.z)};
    *hit = {point, plane.normal, unit_reflection(d, plane.normal), t};
}

void object_record(const SceneObject &object, RaySegment segment, float t, HitRecord *hit)
{
    if (object.type == OBJECT_SPHERE)
        sphere_record(object.sphere, segment, t, hit);
    else
        plane_record(object.plane, segment, t, hit);
}

int intersect_sphere(const SphereGeometry &sphere, RaySegment segment, HitRecord *hit)
{
    float t;
    if (!sphere_hit_t(sphere, segment, &t))
        return 0;
    if (hit)
        sphere_record(sphere, segment, t, hit);
    return 1;
}

int intersect_plane(const PlaneGeometry &plane, RaySegment segment, HitRecord *hit)
{
    float t;
    if (!plane_hit_t(plane, segment, &t))
        return 0;
    if (hit)
        plane_record(plane, segment, t, hit);
    return 1;
}

int intersect_object(const SceneObject &object, RaySegment segment, HitRecord *hit)
{
    float t;
    if (!object_hit_t(object, segment, &t))
        return 0;
    if (hit)
        object_record(object, segment, t, hit);
    return 1;
}
