// SPDX-License-Identifier: MIT
// The in-memory scene: an object list behind a dummy head, one camera and
// a table of point lights. Filled once by the reader, read-only afterwards.
#pragma once

#include <stdint.h>

#include "base/vector.h"

constexpr int16_t OBJECT_SPHERE = 1;
constexpr int16_t OBJECT_PLANE = 2;
constexpr int16_t MAX_LIGHTS = 16;

struct SurfaceMaterial {
    Vector3f color;
    float spec_power;    // <= 0: no highlight
    float reflectivity;  // <= 0: no mirroring
};

struct SphereGeometry {
    Vector3f center;
    float radius;
};

struct PlaneGeometry {
    Vector3f point;
    Vector3f normal;
};

struct SceneObject {
    int16_t type;
    union {  // center/point and radius/normal.x share their storage
        SphereGeometry sphere;
        PlaneGeometry plane;
    };
    SurfaceMaterial material;
    SceneObject *next;
};

struct CameraSetup {
    Vector3f position;
    Vector3f target;
    float fov;  // stored, never read: the view angle is fixed
};

struct LightTable {
    Vector3f lights[MAX_LIGHTS];
    int16_t count;
};

extern SceneObject *objects;  // the dummy head, or null before reading
extern CameraSetup camera;
extern LightTable light_table;

// The first real object, or null.
inline SceneObject *first_object()
{
    return objects ? objects->next : nullptr;
}

// A cleared object of the scene's memory, which free_scene gives back.
SceneObject *new_object();
void insert_object(SceneObject *object);
// Back to the empty model, the list's memory given back (the program reads
// one scene and keeps it; tests and fuzzers read many).
void free_scene();
// Returns 0 when the table is full and the light was not stored.
int append_light(Vector3f position);
