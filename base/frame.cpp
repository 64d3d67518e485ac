// SPDX-License-Identifier: MIT
#include "base/frame.h"

// Defines the shared picture state; without -s, 320x240 stands.
int16_t xres = 320;
int16_t yres = 240;
float aspect;
FrameRows frame_rows;
