// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "base/frame.h"
#include "base/pixel_format.h"
#include "display/vga_driver.h"
#include "platform/host/console.h"
#include "platform/vga/adapter.h"
#include "render/progressive_render.h"
#include "test_support.h"
#include "trace/camera.h"
#include "trace/shade.h"

namespace {

// A scene whose every pixel differs: a big sphere and a lit floor seen by a
// camera that is off the axes.
const char SCENE[] = "c 0.3 1.1 -6 45 0.1 0.4 0\n"
                     "l -5 8 -4\n"
                     "s -0.5 0.8 1 1.2 1 0.4 0.2 30 0.3\n"
                     "p 0 -0.2 0 0 0.2 0.6 0.9 0 0.2 0 1 0\n";

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        load_scene_text(SCENE);
        host_console = HostConsole();
        vga_power_on();
        vga.on_port_access = [this](const VgaPortAccess &a) {
            if (a.is_write && a.port == PORT_SEQUENCER && a.width == 16)
                plane_masks.push_back(a.value);
        };
    }
    void TearDown() override { vga.on_port_access = nullptr; }

    void start(int16_t width, int16_t height)
    {
        set_image_size(width, height);
        allocate_test_frame();
        ASSERT_EQ(set_video_mode(width, height, 8), 0);
        plane_masks.clear();
    }

    // What a reference render of one pixel stores.
    static Rgb8 expected_pixel(int16_t x, int16_t y)
    {
        return unpack_rgb565(frame_rows.rows[y][x]);
    }

    std::vector<uint16_t> plane_masks;
};

TEST_F(RenderTest, LinearLayoutAt320x200)
{
    start(320, 200);
    render_progressive(320, 200, video_memory);
    EXPECT_TRUE(plane_masks.empty());
    EXPECT_EQ(host_console.polls, 8);
    // Pixel (x, y) is byte 320y + x: chain-4 puts it in plane x & 3.
    const int16_t probes[][2] = {{0, 0}, {5, 9}, {319, 199}, {160, 100}, {77, 13}};
    for (const auto &p : probes) {
        int16_t x = p[0], y = p[1];
        uint32_t address = (uint32_t)(y * 320 + x);
        EXPECT_EQ(vga.planes[address & 3][address & ~3u], pack_rgb332(expected_pixel(x, y)));
    }
}

TEST_F(RenderTest, PlanarLayoutAt320x240)
{
    start(320, 240);
    render_progressive(320, 240, video_memory);
    ASSERT_EQ(plane_masks.size(), 32u);
    for (size_t i = 0; i < plane_masks.size(); ++i)
        EXPECT_EQ(plane_masks[i], (uint16_t)(((1 << (i % 4)) << 8) | 0x02));
    EXPECT_EQ(host_console.polls, 32);
    // Pixel (5, 9) is byte 721 of plane 1.
    EXPECT_EQ(vga.planes[1][721], pack_rgb332(expected_pixel(5, 9)));
    EXPECT_EQ(vga.planes[3][239 * 80 + 79], pack_rgb332(expected_pixel(319, 239)));
}

TEST_F(RenderTest, EveryPixelOnceAndTheSameAsOneByOne)
{
    start(320, 240);
    render_progressive(320, 240, video_memory);
    for (int16_t y = 0; y < 240; y += 7) {
        for (int16_t x = 0; x < 320; x += 3) {
            Vector3f colour = cast_ray(primary_ray_for_pixel(x, y), 0);
            Rgb8 c = {channel_to_byte(colour.x), channel_to_byte(colour.y), channel_to_byte(colour.z)};
            ASSERT_EQ(frame_rows.rows[y][x], pack_rgb565(c)) << x << "," << y;
        }
    }
}

struct AbortCase {
    int16_t height;
    int rendered_rows;  // of pass 0
    int16_t step;       // columns rendered in the first block
};

TEST_F(RenderTest, EscapeInPassZeroStopsAtTheFirstPoll)
{
    const AbortCase cases[] = {{200, 25, 1}, {240, 30, 4}};
    for (const AbortCase &c : cases) {
        SCOPED_TRACE(c.height);
        host_console = HostConsole();
        start(320, c.height);
        for (int16_t y = 0; y < c.height; ++y)
            for (int16_t x = 0; x < 320; ++x)
                frame_rows.rows[y][x] = 0xABCD;
        host_console.waiting = {'x', 27, 'q'};
        render_progressive(320, c.height, video_memory);
        EXPECT_EQ(host_console.polls, 2);  // the first poll's test for 'x', then for Escape
        // The keys before the Escape are gone; the one after it still waits.
        ASSERT_EQ(host_console.waiting.size(), 1u);
        EXPECT_EQ(host_console.waiting.front(), 'q');
        int rendered = 0;
        for (int16_t y = 0; y < c.height; ++y)
            for (int16_t x = 0; x < 320; ++x)
                rendered += frame_rows.rows[y][x] != 0xABCD;
        EXPECT_EQ(rendered, c.rendered_rows * 320 / c.step);
        EXPECT_NE(frame_rows.rows[8][0], 0xABCD);
        EXPECT_EQ(frame_rows.rows[1][0], 0xABCD);
        EXPECT_EQ(frame_rows.rows[0][1] != 0xABCD, c.step == 1);
    }
}

}  // namespace
