// SPDX-License-Identifier: MIT
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// Renders the whole picture in eight interlaced passes of rows, into
// frame_rows (RGB565) and onto the screen (3-3-2 bytes). Returns early when
// Escape is read at one of the keyboard polls between blocks.
void render_progressive(int16_t width, int16_t height, VideoPointer screen);

// The screen layout a size is drawn in.
struct ScreenLayout {
    int16_t stride;       // bytes per screen row
    int16_t column_step;  // pixels between two bytes of one plane
    int16_t planes;
};

ScreenLayout screen_layout(int16_t width, int16_t height);
