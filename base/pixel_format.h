// SPDX-License-Identifier: MIT
// The two encodings of a pixel: the RGB565 word kept in memory and the
// 3-3-2 byte shown through the fixed palette.
#pragma once

#include <stdint.h>

struct Rgb8 {
    int16_t r;
    int16_t g;
    int16_t b;
};

inline uint16_t pack_rgb565(Rgb8 c)
{
    return (uint16_t)(((c.r << 8) & 0xF800) | ((c.g << 3) & 0x07E0) | ((c.b >> 3) & 0x001F));
}

// The low bits come back zero.
inline Rgb8 unpack_rgb565(uint16_t w)
{
    return {(int16_t)((w & 0xF800) >> 8), (int16_t)((w & 0x07E0) >> 3), (int16_t)((w & 0x001F) << 3)};
}

inline uint8_t pack_rgb332(Rgb8 c)
{
    return (uint8_t)((((c.r >> 5) & 7) << 5) | (((c.g >> 5) & 7) << 2) | ((c.b >> 6) & 3));
}

// A colour channel (nominally 0..1) as an 8-bit intensity: scaled by 255,
// truncated, saturated at 255. Negative and NaN channels give 0, so no NaN
// ever reaches the conversion to an integer.
inline int16_t channel_to_byte(float channel)
{
    double scaled = channel * 255.0;
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 256.0)
        return 255;
    return (int16_t)scaled;
}
