// SPDX-License-Identifier: MIT
// The picture being made: its size, and the RGB565 copy of its pixels.
// The program driver sets the size and allocates the rows; the renderer
// fills them and the redisplay reads them back.
#pragma once

#include <stdint.h>

extern int16_t xres;  // default 320
extern int16_t yres;  // default 240
extern float aspect;  // xres / yres, set once after the command line

// One separately allocated row of xres words per image line.
struct FrameRows {
    uint16_t **rows;
};

extern FrameRows frame_rows;
