// SPDX-License-Identifier: MIT
#include "display/dither.h"

#include "base/frame.h"
#include "base/pixel_format.h"
#include "display/palette.h"
#include "display/vga_driver.h"
#include "platform/platform.h"

static const float WEIGHT_RIGHT = 0.4375f;        // 7/16
static const float WEIGHT_BELOW_LEFT = 0.1875f;   // 3/16
static const float WEIGHT_BELOW = 0.3125f;        // 5/16
static const float WEIGHT_BELOW_RIGHT = 0.0625f;  // 1/16

static int16_t add_share(int16_t channel, int16_t error, float weight)
{
    int16_t sum = (int16_t)(channel + (int16_t)((double)error * weight));
    if (sum > 255)
        return 255;
    return sum < 0 ? 0 : sum;
}

void add_weighted_error(uint16_t *pixel, int16_t er, int16_t eg, int16_t eb, float weight)
{
    Rgb8 c = unpack_rgb565(*pixel);
    c = {add_share(c.r, er, weight), add_share(c.g, eg, weight), add_share(c.b, eb, weight)};
    *pixel = pack_rgb565(c);
}

// Spreads the error of pixel (x, y) over its unvisited neighbours; shares
// that would fall outside the image are dropped.
static void diffuse_error(int16_t x, int16_t y, Rgb8 e)
{
    bool has_right = x < xres - 1;
    if (has_right)
        add_weighted_error(&frame_rows.rows[y][x + 1], e.r, e.g, e.b, WEIGHT_RIGHT);
    if (y >= yres - 1)
        return;
    uint16_t *below = frame_rows.rows[y + 1];
    if (x > 0)
        add_weighted_error(&below[x - 1], e.r, e.g, e.b, WEIGHT_BELOW_LEFT);
    add_weighted_error(&below[x], e.r, e.g, e.b, WEIGHT_BELOW);
    if (has_right)
        add_weighted_error(&below[x + 1], e.r, e.g, e.b, WEIGHT_BELOW_RIGHT);
}

void dither_redisplay()
{
    VideoPointer p = video_memory;
    bool planar = xres == 320 && yres == 240;
    // The same choice as alloc_color's, without its walks, when the table
    // is the fixed palette (as it always is after setup_fixed_palette).
    int16_t (*choose)(int16_t, int16_t, int16_t) = palette_is_fixed() ? alloc_fixed_color : alloc_color;
    for (int16_t y = 0; y < yres; ++y) {
        for (int16_t x = 0; x < xres; ++x) {
            Rgb8 c = unpack_rgb565(frame_rows.rows[y][x]);
            int16_t i = choose(c.r, c.g, c.b);
            Rgb8 shown;
            palette_rgb(i, shown.r, shown.g, shown.b);
            diffuse_error(x, y, {(int16_t)(c.r - shown.r), (int16_t)(c.g - shown.g),
                                 (int16_t)(c.b - shown.b)});
            // The output position runs on through memory; rows are never re-based.
            if (planar) {
                set_plane_mask((int16_t)(1 << (x & 3)));
                *p = (uint8_t)i;
                if ((x & 3) == 3)
                    ++p;
            } else {
                *p = (uint8_t)i;
                ++p;
            }
        }
    }
}
