// SPDX-License-Identifier: MIT
// What the program writes to the console is held until its end, when the
// text mode found at start is back: a mode switch would wipe text written
// before it, and text written while a graphics mode is on would be drawn
// over the picture. Redirected output (a file, a printer) is not held.
#pragma once

#include <stdint.h>

// True when the bytes were for the console and are now held.
bool console_hold_takes(uint16_t handle, const char *bytes, uint16_t count);
// Writes out what is held and holds nothing more: on every way out.
extern "C" void console_hold_release();
