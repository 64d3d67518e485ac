// Where a ray segment meets one object. With a record the hit is filled in;
// without one only the yes or no is asked for (the shadow test).
#pragma once

#include "scene/scene_model.h"
#include "trace/vector.h"

// The two halves of each test: whether the segment meets the object and at
// which t, then the record of that hit. Together they are the test with a
// record; the first alone is the yes-or-no test.
int sphere_hit_t(const SphereGeometry &sphere, RaySegment segment, float *t);
void sphere_record(const SphereGeometry &sphere, RaySegment segment, float t, HitRecord *hit);
int plane_hit_t(const PlaneGeometry &plane, RaySegment segment, float *t);
void plane_record(const PlaneGeometry &plane, RaySegment segment, float t, HitRecord *hit);
int object_hit_t(const SceneObject &object, RaySegment segment, float *t);
void object_record(const SceneObject &object, RaySegment segment, float t, HitRecord *hit);

int intersect_sphere(const SphereGeometry &sphere, RaySegment segment, HitRecord *hit);
int intersect_plane(const PlaneGeometry &plane, RaySegment segment, HitRecord *hit);
int intersect_object(const SceneObject &object, RaySegment segment, HitRecord *hit);
