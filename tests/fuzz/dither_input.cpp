// SPDX-License-Identifier: MIT
// The redisplay and the palette under any FrameRows contents: every 16-bit
// word, at both sizes. The error only ever flows to pixels not yet drawn,
// so afterwards each pixel on the screen must be the palette's choice for
// the word its row holds.
#include <string>
#include <vector>

#include "base/frame.h"
#include "base/pixel_format.h"
#include "display/dither.h"
#include "display/palette.h"
#include "display/vga_driver.h"
#include "fuzz/harness.h"
#include "platform/vga/adapter.h"

namespace {

const int16_t WIDTH = 320;
const int16_t HEIGHTS[2] = {200, 240};
const int16_t MAX_HEIGHT = 240;

uint16_t pixels[MAX_HEIGHT][WIDTH];
uint16_t *rows[MAX_HEIGHT];

// The byte the screen holds at (x, y) in the layout of each size.
uint8_t screen_index(int16_t x, int16_t y)
{
    if (yres == 240)
        return vga.planes[x & 3][y * (WIDTH / 4) + x / 4];
    uint32_t address = (uint32_t)(y * WIDTH + x);  // chain-4
    return vga.planes[address & 3][address & ~3u];
}

// The words of the input, over and over; zeros when there are none.
void fill_rows(const uint8_t *data, size_t size)
{
    size_t words = size / 2;
    size_t next = 0;
    for (int16_t y = 0; y < yres; ++y) {
        rows[y] = pixels[y];
        for (int16_t x = 0; x < WIDTH; ++x) {
            pixels[y][x] = words ? (uint16_t)(data[2 * next] | data[2 * next + 1] << 8) : 0;
            next = words ? (next + 1) % words : 0;
        }
    }
}

// The palette's choice for a word. The fixed palette is the same for every
// input, so a choice once made is kept: the check costs no second search.
int16_t palette_choice(uint16_t word)
{
    static int16_t choice[65536];
    static bool known[65536];
    if (!known[word]) {
        Rgb8 c = unpack_rgb565(word);
        choice[word] = alloc_color(c.r, c.g, c.b);
        known[word] = true;
    }
    return choice[word];
}

std::string check_screen()
{
    for (int16_t y = 0; y < yres; ++y) {
        for (int16_t x = 0; x < WIDTH; ++x) {
            int16_t wanted = palette_choice(frame_rows.rows[y][x]);
            if (wanted < 0 || wanted > 255)
                return "palette index " + std::to_string(wanted);
            if (screen_index(x, y) != wanted)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " shows " +
                       std::to_string(screen_index(x, y)) + ", not " + std::to_string(wanted);
        }
    }
    return "";
}

}  // namespace

std::string fuzz_dither_input(const uint8_t *data, size_t size)
{
    struct Saved {
        int16_t width = xres, height = yres;
        FrameRows saved_rows = frame_rows;
        ~Saved() { xres = width, yres = height, frame_rows = saved_rows; }
    } saved;
    FuzzStreams streams;
    xres = WIDTH;
    yres = HEIGHTS[size ? data[0] & 1 : 0];
    if (size)
        ++data, --size;
    fill_rows(data, size);
    frame_rows.rows = rows;

    vga_power_on();
    if (set_video_mode(xres, yres, 8) != 0)
        return "the mode switch refused " + std::to_string(yres) + " lines";
    setup_fixed_palette();
    dither_redisplay();
    return check_screen();
}
