// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <math.h>

#include "base/log.h"
#include "display/palette.h"
#include "display/port_trace.h"
#include "test_support.h"

namespace {

// Checks the colour search from several sides: a table of worked results, the nearest level of
// each channel, a plain float search over the palette, and alloc_fixed_color against alloc_color.
// Two more tests cover palette_is_fixed and what setup_fixed_palette sends to the DAC and the log.
// The tests work on the global palette_table, vga and log_stream, and the searches mean what is
// expected here only while palette_table holds the fixed palette, so a test that alters it must
// set it up again.
class PaletteTest : public FixedPaletteTest {};

struct ColorCase {
    int16_t r, g, b;
    int16_t index;
};

TEST_F(PaletteTest, AllocColorTable)
{
    // An index holds the red level in bits 5-7, green in bits 2-4 and blue in bits 0-1, in steps
    // of 32, 32 and 64. So {100, 150, 200} goes to levels 3, 5 and 3, which is 0x60 | 0x14 | 0x03
    // = 119.
    const ColorCase cases[] = {
        {224, 224, 192, 255}, {0, 0, 0, 0},      {255, 255, 255, 255}, {248, 252, 248, 255},
        {16, 0, 0, 0},  // equidistant from 0 and 32: the lower index wins
        {24, 0, 0, 32},       {100, 150, 200, 119}, {128, 128, 128, 146},
    };
    for (const ColorCase &c : cases)
        EXPECT_EQ(alloc_color(c.r, c.g, c.b), c.index) << c.r << "," << c.g << "," << c.b;
    int16_t r, g, b;
    palette_rgb(119, r, g, b);
    EXPECT_EQ(r, 96);
    EXPECT_EQ(g, 160);
    EXPECT_EQ(b, 192);
}

TEST_F(PaletteTest, ExactSearchComparesTheWholeArgument)
{
    // 256 and -256 both have a low byte of 0, so a comparison cut to eight bits would find black
    // at index 0 instead of nothing.
    EXPECT_EQ(find_exact_color(256, 0, 0), -1);
    EXPECT_EQ(find_exact_color(-256, 0, 0), -1);
    EXPECT_EQ(find_exact_color(32, 32, 64), 0x20 | 0x04 | 0x01);
}

TEST_F(PaletteTest, NearestIsTheNearestLevelPerChannel)
{
    // With the fixed palette the nearest entry is, channel by channel, the
    // nearest level, ties to the lower one.
    auto nearest_level = [](int v, int step, int top) {
        // With step 32, 16 gives 31 / 32 = 0 and stays at 0, while 17 gives 32 / 32 = 1 and goes
        // to 32. 255 would give 256, which is why the result is held to top.
        int level = (v + step / 2 - 1) / step * step;  // ties round down
        return level > top ? top : level;
    };
    // The strides still land on ties: red 80, green 112 and blue 96 must go down to 64, 96 and 64.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 3) {
                int16_t i = find_nearest_color((int16_t)r, (int16_t)g, (int16_t)b);
                PaletteEntry e = palette_table.entries[i];
                ASSERT_EQ(e.r, nearest_level(r, 32, 224)) << r;
                ASSERT_EQ(e.g, nearest_level(g, 32, 224)) << g;
                ASSERT_EQ(e.b, nearest_level(b, 64, 192)) << b;
            }
}

// The search as the float distances define it, for any arguments.
int16_t nearest_by_float_distance(int16_t r, int16_t g, int16_t b)
{
    float best = 3.40282347e+38f;
    int16_t candidate = 0;
    for (int16_t i = 0; i < 256; ++i) {
        const PaletteEntry &e = palette_table.entries[i];
        float dr = (float)fabs((double)(float)r - e.r);
        float dg = (float)fabs((double)(float)g - e.g);
        float db = (float)fabs((double)(float)b - e.b);
        // The sum is made in double and rounded to float once. Near 32768 * 32768 = 2^30
        // neighbouring floats are 128 apart, so entries at different exact distances can come out
        // equal here.
        float d = (float)((double)dr * dr + (double)dg * dg + (double)db * db);
        // Strictly less, so the lowest index is kept among equal distances.
        if (d < best) {
            best = d;
            candidate = i;
        }
    }
    return candidate;
}

TEST_F(PaletteTest, NearestAgreesWithTheFloatDistancesEverywhere)
{
    for (int r = 0; r < 256; r += 5)
        for (int g = 1; g < 256; g += 5)
            for (int b = 2; b < 256; b += 5)
                ASSERT_EQ(find_nearest_color((int16_t)r, (int16_t)g, (int16_t)b),
                          nearest_by_float_distance((int16_t)r, (int16_t)g, (int16_t)b));
    // Outside 0..255 the float rounding of large distances matters.
    const int16_t odd[][3] = {{300, -20, 1000}, {-32768, 32767, 128}, {256, 256, 256}, {-1, 0, 255}};
    for (const auto &c : odd)
        EXPECT_EQ(find_nearest_color(c[0], c[1], c[2]), nearest_by_float_distance(c[0], c[1], c[2]));
    // 0xE3 is red level 7, green 0 and blue 3: each channel is held to the end of its own range.
    EXPECT_EQ(find_nearest_color(300, -20, 1000), 0xE3);
}

// The dither's quick choice is alloc_color's, walks and all: for every
// colour an RGB565 word expands to, for every intensity triple on a grid
// that has every tie, and for channels outside 0..255.
TEST_F(PaletteTest, TheFixedPalettesQuickChoiceIsTheWalks)
{
    // alloc_fixed_color is compared under this condition only; with another palette the two need
    // not agree.
    ASSERT_TRUE(palette_is_fixed());
    for (int w = 0; w < 65536; ++w) {
        // The low bits stay zero instead of being filled from the high ones, so the white word
        // 0xFFFF becomes 248, 252, 248 and not 255 three times.
        int16_t r = (int16_t)((w & 0xF800) >> 8), g = (int16_t)((w & 0x07E0) >> 3), b = (int16_t)((w & 0x001F) << 3);
        ASSERT_EQ(alloc_fixed_color(r, g, b), alloc_color(r, g, b)) << w;
    }
    // Red takes every value and blue every even one, so red's ties (16, 48 up to 208) and blue's
    // (32, 96, 160) are all met. ASSERT ends the test at the first mismatch, where EXPECT could
    // print millions.
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 2)
                ASSERT_EQ(alloc_fixed_color((int16_t)r, (int16_t)g, (int16_t)b),
                          alloc_color((int16_t)r, (int16_t)g, (int16_t)b))
                    << r << "," << g << "," << b;
    const int16_t odd[][3] = {{300, -20, 1000}, {-32768, 32767, 128}, {256, 256, 256}, {-1, 0, 255},
                              {255, 256, 0}, {16, -1, 32}, {32767, 32767, 32767}};
    for (const auto &c : odd)
        EXPECT_EQ(alloc_fixed_color(c[0], c[1], c[2]), alloc_color(c[0], c[1], c[2]));
}

TEST_F(PaletteTest, APaletteNotTheFixedOneIsSeenAsSuch)
{
    ASSERT_TRUE(palette_is_fixed());
    // One flipped bit in one channel of one entry, green 64 becoming 68, must be enough to be
    // noticed.
    palette_table.entries[200].g ^= 4;
    EXPECT_FALSE(palette_is_fixed());
    setup_fixed_palette();
    EXPECT_TRUE(palette_is_fixed());
}

TEST_F(PaletteTest, SetupProgramsTheDacInOrderAndLogs)
{
    vga_power_on();
    rewind(log_stream);
    // Made after the power-on, so that it holds the accesses of setup_fixed_palette alone.
    PortTrace trace;
    setup_fixed_palette();
    auto index_writes = trace.writes_to(0x3C8);
    ASSERT_EQ(index_writes.size(), 256u);
    // The index is written anew for each entry, without relying on the DAC's own step to the next
    // one.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(index_writes[i].value, i);
    // The DAC takes six bits a channel: 224 >> 2 = 56 and 192 >> 2 = 48.
    EXPECT_EQ(vga.dac.entries[255][0], 56);
    EXPECT_EQ(vga.dac.entries[255][1], 56);
    EXPECT_EQ(vga.dac.entries[255][2], 48);
    fflush(log_stream);
    // Going back to the start is also what allows reading from a stream that was just written.
    rewind(log_stream);
    char line[64] = {};
    ASSERT_TRUE(fgets(line, sizeof line, log_stream));
    EXPECT_STREQ(line, "setting up fixed palette\n");
}

}  // namespace
