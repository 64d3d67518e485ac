// SPDX-License-Identifier: MIT
#include "display/palette.h"

#include <math.h>
#include <stdint.h>

#include "base/log.h"
#include "display/vga_driver.h"

static const int16_t PALETTE_SIZE = 256;
static const float FAR_AWAY = 3.40282347e+38f;  // the largest finite float

PaletteTable palette_table;

PaletteEntry fixed_palette_entry(int16_t i)
{
    return {(uint8_t)(i & 0xE0), (uint8_t)((i & 0x1C) << 3), (uint8_t)((i & 0x03) << 6)};
}

void setup_fixed_palette()
{
    log_message("setting up fixed palette\n");
    for (int16_t i = 0; i < PALETTE_SIZE; ++i) {
        PaletteEntry e = fixed_palette_entry(i);
        palette_table.entries[i] = e;
        set_dac_entry(i, e.r, e.g, e.b);
    }
}

int16_t find_exact_color(int16_t r, int16_t g, int16_t b)
{
    for (int16_t i = 0; i < PALETTE_SIZE; ++i) {
        const PaletteEntry &e = palette_table.entries[i];
        if (e.r == r && e.g == g && e.b == b)
            return i;
    }
    return -1;
}

static float channel_distance(float value, uint8_t level)
{
    return (float)fabs((double)value - level);
}

static bool is_intensity(int16_t v)
{
    return v >= 0 && v <= 255;
}

// For intensities every float step below is exact (the largest sum is
// 195,075), so whole numbers give the same answer, faster.
static int16_t find_nearest_intensity(int16_t r, int16_t g, int16_t b)
{
    int32_t best = INT32_MAX;
    int16_t candidate = 0;
    for (int16_t i = 0; i < PALETTE_SIZE; ++i) {
        const PaletteEntry &e = palette_table.entries[i];
        int32_t dr = r - e.r;
        int32_t dg = g - e.g;
        int32_t db = b - e.b;
        int32_t d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            candidate = i;
        }
    }
    return candidate;
}

int16_t find_nearest_color(int16_t r, int16_t g, int16_t b)
{
    if (is_intensity(r) && is_intensity(g) && is_intensity(b))
        return find_nearest_intensity(r, g, b);

    float best = FAR_AWAY;
    int16_t candidate = 0;
    float fr = r;
    float fg = g;
    float fb = b;
    for (int16_t i = 0; i < PALETTE_SIZE; ++i) {
        const PaletteEntry &e = palette_table.entries[i];
        float dr = channel_distance(fr, e.r);
        float dg = channel_distance(fg, e.g);
        float db = channel_distance(fb, e.b);
        float d = (float)((double)dr * dr + (double)dg * dg + (double)db * db);
        if (d < best) {  // strictly: the lowest index wins a tie
            best = d;
            candidate = i;
        }
    }
    return candidate;
}

int16_t alloc_color(int16_t r, int16_t g, int16_t b)
{
    int16_t i = find_exact_color(r, g, b);
    return i >= 0 ? i : find_nearest_color(r, g, b);
}

void palette_rgb(int16_t index, int16_t &r_out, int16_t &g_out, int16_t &b_out)
{
    const PaletteEntry &e = palette_table.entries[index];
    r_out = e.r;
    g_out = e.g;
    b_out = e.b;
}

bool palette_is_fixed()
{
    for (int16_t i = 0; i < PALETTE_SIZE; ++i) {
        PaletteEntry want = fixed_palette_entry(i);
        const PaletteEntry &e = palette_table.entries[i];
        if (e.r != want.r || e.g != want.g || e.b != want.b)
            return false;
    }
    return true;
}

// In the fixed palette the channels are independent: entry rrrgggbb has red
// level rrr, green ggg and blue bb, and every combination is there once.
// The squared distance is a sum of one term per channel, so the nearest
// entry takes each channel's nearest level, and among entries at the same
// distance (the lowest index wins) each channel's lower level. An exact
// match is the nearest entry at distance 0, so the exact search adds
// nothing. Levels are 32 apart for red and green, 64 for blue.
static const int16_t RED_GREEN_STEP_BITS = 5;
static const int16_t BLUE_STEP_BITS = 6;
static const int16_t TOP_RED_GREEN_LEVEL = 7;
static const int16_t TOP_BLUE_LEVEL = 3;

static int16_t nearest_level(int16_t v, int16_t step_bits, int16_t top)
{
    // Half a step below a level still goes up; exactly half goes down.
    int16_t level = (int16_t)((v + (1 << (step_bits - 1)) - 1) >> step_bits);
    return level > top ? top : level;
}

int16_t alloc_fixed_color(int16_t r, int16_t g, int16_t b)
{
    // Outside 0..255 the walk's float distances round, and can tie.
    if (!is_intensity(r) || !is_intensity(g) || !is_intensity(b))
        return alloc_color(r, g, b);
    int16_t red = nearest_level(r, RED_GREEN_STEP_BITS, TOP_RED_GREEN_LEVEL);
    int16_t green = nearest_level(g, RED_GREEN_STEP_BITS, TOP_RED_GREEN_LEVEL);
    int16_t blue = nearest_level(b, BLUE_STEP_BITS, TOP_BLUE_LEVEL);
    return (int16_t)(red << 5 | green << 2 | blue);
}
