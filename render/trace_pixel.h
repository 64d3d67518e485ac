// The colour of one pixel of the picture, as both of its encodings are
// made from it.
#pragma once

#include <stdint.h>

#include "base/pixel_format.h"
#include "trace/camera.h"
#include "trace/shade.h"

inline Rgb8 trace_pixel(const CameraBasis &basis, int16_t x, int16_t row)
{
    Vector3f colour = cast_ray(primary_ray_through(basis, x, row), 0);
    return {channel_to_byte(colour.x), channel_to_byte(colour.y), channel_to_byte(colour.z)};
}
