// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <set>

#include "base/frame.h"
#include "base/log.h"
#include "base/pixel_format.h"
#include "display/dither.h"
#include "display/palette.h"
#include "display/vga_driver.h"
#include "platform/vga/adapter.h"
#include "test_support.h"

namespace {

class DitherTest : public FixedPaletteTest {
protected:
    void start(int16_t height, uint16_t fill)
    {
        set_image_size(320, height);
        allocate_test_frame();
        ASSERT_EQ(set_video_mode(320, height, 8), 0);
        for (int16_t y = 0; y < yres; ++y)
            for (int16_t x = 0; x < xres; ++x)
                frame_rows.rows[y][x] = fill;
    }

    // The index drawn for pixel (x, y) in whichever layout is active.
    static uint8_t screen_index(int16_t x, int16_t y)
    {
        if (yres == 240)
            return vga.planes[x & 3][y * 80 + (x >> 2)];
        uint32_t a = (uint32_t)(y * 320 + x);
        return vga.planes[a & 3][a & ~3u];
    }

    static std::set<uint8_t> drawn_indexes()
    {
        std::set<uint8_t> seen;
        for (int16_t y = 0; y < yres; ++y)
            for (int16_t x = 0; x < xres; ++x)
                seen.insert(screen_index(x, y));
        return seen;
    }

    static bool frame_is_uniform(uint16_t word)
    {
        for (int16_t y = 0; y < yres; ++y)
            for (int16_t x = 0; x < xres; ++x)
                if (frame_rows.rows[y][x] != word)
                    return false;
        return true;
    }
};

struct UniformCase {
    uint16_t word;
    std::set<uint8_t> drawn;
    bool frame_unchanged;
};

TEST_F(DitherTest, UniformImages)
{
    const UniformCase cases[] = {
        {0x8410, {146}, true},   // a palette colour: no error at all
        {0xFFFF, {255}, true},   // shares undone by the limit or re-quantisation
        {0x1000, {0}, true},     // red 16: ties to 0, shares lost
        {0x1800, {0, 32}, false},  // red 24: a mixture
    };
    for (int16_t height : {200, 240}) {
        for (const UniformCase &c : cases) {
            SCOPED_TRACE(testing::Message() << height << " " << std::hex << c.word);
            start(height, c.word);
            dither_redisplay();
            EXPECT_EQ(drawn_indexes(), c.drawn);
            EXPECT_EQ(frame_is_uniform(c.word), c.frame_unchanged);
        }
    }
}

TEST_F(DitherTest, NegativeShareLimitsABlackNeighbour)
{
    start(200, 0x0000);
    frame_rows.rows[0][0] = 0x1800;  // red 24, drawn as 32: error -8
    dither_redisplay();
    EXPECT_EQ(screen_index(0, 0), 32);
    EXPECT_EQ(frame_rows.rows[0][1], 0x0000);  // -3 limited to 0
    EXPECT_EQ(screen_index(1, 0), 0);
}

struct ShareCase {
    int16_t error;
    int16_t shares[4];  // right, below left, below, below right
};

TEST_F(DitherTest, SharesTruncateTowardZero)
{
    const float weights[4] = {0.4375f, 0.1875f, 0.3125f, 0.0625f};
    const ShareCase cases[] = {{24, {10, 4, 7, 1}}, {-24, {-10, -4, -7, -1}}};
    for (const ShareCase &c : cases) {
        for (int k = 0; k < 4; ++k) {
            // Green steps by 4, so a start of 128 shows each share's size.
            uint16_t word = pack_rgb565({0, 128, 0});
            add_weighted_error(&word, 0, c.error, 0, weights[k]);
            int16_t expected = (int16_t)((128 + c.shares[k]) & ~3);
            EXPECT_EQ(unpack_rgb565(word).g, expected) << c.error << " " << k;
        }
    }
    // Red 64 + 3 stays 64; red 64 - 3 falls a whole step.
    uint16_t up = pack_rgb565({64, 0, 0});
    add_weighted_error(&up, 8, 0, 0, 0.4375f);
    EXPECT_EQ(unpack_rgb565(up).r, 64);
    uint16_t down = pack_rgb565({64, 0, 0});
    add_weighted_error(&down, -8, 0, 0, 0.4375f);
    EXPECT_EQ(unpack_rgb565(down).r, 56);
}

TEST_F(DitherTest, EdgesDropTheirShares)
{
    // On a grey that is a palette colour (no error of its own), pixels with
    // red 120 (drawn 128: error -8) at the image's edges.
    const uint16_t GREY = 0x8410;
    const uint16_t DARKER = pack_rgb565({120, 128, 128});
    start(200, GREY);
    frame_rows.rows[10][319] = DARKER;  // last column
    frame_rows.rows[20][0] = DARKER;    // first column
    frame_rows.rows[199][100] = DARKER;  // last row
    dither_redisplay();
    // Nothing from the last column wraps round to the next row's start...
    EXPECT_EQ(frame_rows.rows[11][0], GREY);
    EXPECT_EQ(frame_rows.rows[12][0], GREY);
    // ...while the share below still arrives.
    EXPECT_NE(frame_rows.rows[11][319], GREY);
    EXPECT_NE(frame_rows.rows[21][0], GREY);
    // The last row passes its error to the right only.
    EXPECT_NE(frame_rows.rows[199][101], GREY);
}

TEST_F(DitherTest, PlanarLayoutSpreadsPixelsOverPlanes)
{
    start(240, 0x0000);
    for (int16_t x = 0; x < 5; ++x)
        frame_rows.rows[1][x] = pack_rgb565({(int16_t)(32 * (x + 1)), 0, 0});
    dither_redisplay();
    for (int16_t x = 0; x < 4; ++x)
        EXPECT_EQ(vga.planes[x][80], 32 * (x + 1));
    EXPECT_EQ(vga.planes[0][81], 160);
}

TEST_F(DitherTest, SecondPassStartsFromTheFirstPassResult)
{
    start(200, 0x1800);
    dither_redisplay();
    std::vector<uint16_t> after_first(frame_rows.rows[5], frame_rows.rows[5] + 320);
    dither_redisplay();
    std::vector<uint16_t> after_second(frame_rows.rows[5], frame_rows.rows[5] + 320);
    EXPECT_NE(after_first, after_second);
}

}  // namespace
