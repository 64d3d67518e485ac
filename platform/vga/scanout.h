// SPDX-License-Identifier: MIT
// What a monitor on the emulated adapter would show, worked out from the
// registers and memory alone.
#pragma once

#include <stdint.h>

#include <vector>

struct ScanoutPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 8-bit RGB triples, rows top down
};

// Geometry only, cheap enough for every poll.
void scanout_size(int *width, int *height);
void vga_scanout(ScanoutPicture *picture);

// A 6-bit DAC value as an 8-bit intensity.
inline uint8_t dac_to_8bit(uint8_t v)
{
    return (uint8_t)((v << 2) | (v >> 4));
}
