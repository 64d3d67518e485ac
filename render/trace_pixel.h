// SPDX-License-Identifier: MIT
// The colour of one pixel of the picture, as both of its encodings are
// made from it.
#pragma once

#include <stdint.h>

#include "base/pixel_format.h"
#include "trace/camera.h"
#include "trace/index/scene_index.h"
#include "trace/shade.h"

inline Rgb8 pixel_of(Vector3f colour)
{
    return {channel_to_byte(colour.x), channel_to_byte(colour.y), channel_to_byte(colour.z)};
}

// Neighbouring pixels of a row are traced together, up to this many: their
// segments made as one row and their tile found once (see TILE_WIDTH),
// then searched NEAREST_AT_ONCE at a time.
const int16_t PIXELS_AT_ONCE = 8;
static_assert(PIXELS_AT_ONCE % NEAREST_AT_ONCE == 0, "whole searches to a group");

// The pixels of `row` from x on, `step` apart, before `width`: as many as
// are left, up to PIXELS_AT_ONCE, into out; returns how many. Each is
// cast_ray's colour of its primary segment.
inline int16_t trace_pixels(const CameraBasis &basis, int16_t x, int16_t step, int16_t width, int16_t row,
                            Rgb8 out[PIXELS_AT_ONCE])
{
    RaySegment segments[PIXELS_AT_ONCE];
    int16_t count = 0;
    for (int16_t left = x; count < PIXELS_AT_ONCE && left < width; left = (int16_t)(left + step))
        ++count;
    primary_rays_through(basis, x, step, count, row, segments);
    Vector3f colours[PIXELS_AT_ONCE];
    ObjectRun tile;
    const ObjectRun *in_tile = screen_tile_of(x, (int16_t)(x + (count - 1) * step), row, &tile);
    for (int16_t first = 0; first < count; first = (int16_t)(first + NEAREST_AT_ONCE)) {
        int16_t n = (int16_t)(count - first < NEAREST_AT_ONCE ? count - first : NEAREST_AT_ONCE);
        cast_rays(segments + first, n, colours + first, in_tile);
    }
    for (int16_t i = 0; i < count; ++i)
        out[i] = pixel_of(colours[i]);
    return count;
}
