// SPDX-License-Identifier: MIT
// From a ray segment to a colour: the nearest hit, lit by the point lights,
// plus what its mirror sees, to a fixed depth.
#pragma once

#include <stdint.h>

#include "scene/scene_model.h"
#include "trace/hit_record.h"
#include "trace/screen_tiles.h"

constexpr Vector3f AMBIENT_COLOR = {0.05f, 0.05f, 0.05f};
constexpr Vector3f BLACK = {0.0f, 0.0f, 0.0f};
constexpr int16_t MAX_DEPTH = 4;  // surfaces are shaded at depths 0 to 3

Vector3f cast_ray(const RaySegment &segment, int16_t depth);
// cast_ray at depth 0 for up to NEAREST_AT_ONCE segments, their nearest
// hits searched together: colours[i] for segments[i]. With a tile, all
// are primary segments of its pixels.
void cast_rays(const RaySegment segments[], int count, Vector3f colours[], const ObjectRun *tile = nullptr);
// The colour of a hit on a surface of material m (an object's own, or the
// index's copy of it).
Vector3f shade_surface(const SurfaceMaterial &m, const HitRecord &hit, int16_t depth);
