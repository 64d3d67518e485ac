// SPDX-License-Identifier: MIT
// The pinhole camera: fixed view angle, image plane at z = IMAGE_PLANE_DISTANCE
// in camera space, spanning x in [-aspect, aspect] and y in [-1, 1].
#pragma once

#include <stdint.h>

#include "base/vector.h"

constexpr Vector3f WORLD_UP = {0.0f, 1.0f, 0.0f};
// The float nearest 8/pi (bits 0x4022F983).
constexpr float IMAGE_PLANE_DISTANCE = 2.5464790f;

// forward, and right and up as the unnormalised cross products with WORLD_UP.
struct CameraBasis {
    Vector3f right;
    Vector3f up;
    Vector3f forward;
};

CameraBasis camera_basis(Vector3f position, Vector3f target);

Vector3f image_plane_point(int16_t px, int16_t py);

// The segment of a pixel for an already computed basis of `camera`.
RaySegment primary_ray_through(const CameraBasis &basis, int16_t px, int16_t py);

RaySegment primary_ray_for_pixel(int16_t px, int16_t py);

// primary_ray_through for `count` pixels of row py, from px on, `step`
// apart, into segments[]. (Written in place: a segment returned by value
// and copied at once costs a stalled load of the stores just made.)
void primary_rays_through(const CameraBasis &basis, int16_t px, int16_t step, int16_t count, int16_t py,
                          RaySegment segments[]);
