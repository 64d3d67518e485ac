// Where a ray segment meets one object. With a record the hit is filled in;
// without one only the yes or no is asked for (the shadow test).
#pragma once

#include "scene/scene_model.h"
#include "trace/vector.h"

int intersect_sphere(const SphereGeometry &sphere, RaySegment segment, HitRecord *hit);
int intersect_plane(const PlaneGeometry &plane, RaySegment segment, HitRecord *hit);
int intersect_object(const SceneObject &object, RaySegment segment, HitRecord *hit);
