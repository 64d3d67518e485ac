// SPDX-License-Identifier: MIT
// The program's copy of the 256-entry palette, in 8-bit intensities, and
// the mapping of any colour to an entry.
#pragma once

#include <stdint.h>

struct PaletteEntry {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

struct PaletteTable {
    PaletteEntry entries[256];
};

extern PaletteTable palette_table;

// Entry i, read as rrrgggbb, shows its own bit fields.
PaletteEntry fixed_palette_entry(int16_t i);

void setup_fixed_palette();
int16_t alloc_color(int16_t r, int16_t g, int16_t b);
void palette_rgb(int16_t index, int16_t &r_out, int16_t &g_out, int16_t &b_out);
int16_t find_exact_color(int16_t r, int16_t g, int16_t b);
int16_t find_nearest_color(int16_t r, int16_t g, int16_t b);

// Whether the table holds the fixed 3-3-2 palette, entry for entry.
bool palette_is_fixed();
// alloc_color's answer for the fixed palette (palette_is_fixed() must hold),
// without its two walks over the table: see palette.cpp.
int16_t alloc_fixed_color(int16_t r, int16_t g, int16_t b);
