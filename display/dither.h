// SPDX-License-Identifier: MIT
// Floyd-Steinberg redisplay of frame_rows over the fixed palette.
#pragma once

#include <stdint.h>

// Redraws the screen and leaves the diffused error in frame_rows for good.
void dither_redisplay();
void add_weighted_error(uint16_t *pixel, int16_t er, int16_t eg, int16_t eb, float weight);
