// SPDX-License-Identifier: MIT
// Tracing ahead on several threads changes nothing a user can see: for
// every thread count the render leaves the same FrameRows, the same video
// memory, the same port accesses and the same keyboard polls, also when
// Escape cuts it short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/frame.h"
#include "display/vga_driver.h"
#include "platform/host/console.h"
#include "platform/host/workers.h"
#include "platform/platform.h"
#include "platform/vga/adapter.h"
#include "render/progressive_render.h"
#include "test_support.h"
#include "trace/index/scene_index.h"

namespace {

// Renders scenes into the emulated VGA adapter and gathers what each run leaves behind in an
// Outcome, so that two runs compare with a single ==. render_with does one whole run: it sets up
// console, adapter, frame and video mode, renders, and puts the thread count back to 1. The scene
// is not its concern, so a test loads one before calling it and resets it at the end. The last
// test renders nothing and checks how the thread count setting is parsed.
const char SMALL_SCENE[] = "c 0.3 1.1 -6 45 0.1 0.4 0\n"
                           "l -5 8 -4\n"
                           "l 4 3 -5\n"
                           "s -0.5 0.8 1 1.2 1 0.4 0.2 30 0.3\n"
                           "s 1.4 0.3 -0.5 0.5 0.2 0.9 0.3 10 0.6\n"
                           "p 0 -0.2 0 0 0.2 0.6 0.9 0 0.2 0 1 0\n";

// Enough spheres for the index, and several lights, so that every thread
// keeps shadow blockers of its own.
std::string grid_scene()
{
    std::string text = "c 0 4 -9 45 0 0 0\nl -6 9 -6\nl 7 5 -4\nl 0 12 3\n"
                       "p 0 -1 0 0 0.5 0.5 0.5 0 0.3 0 1 0\n";
    // 144 spheres of radius 0.4 with centres from -5.5 to 5.5 on both axes, so neighbours stand 1
    // apart with a gap of 0.2.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            text += "s " + std::to_string(i - 5.5) + " 0 " + std::to_string(j - 5.5) + " 0.4 " +
                    std::to_string((i % 3) / 2.0) + " 0.5 " + std::to_string((j % 4) / 3.0) + " 20 0.4\n";
    return text;
}

struct Outcome {
    std::vector<uint16_t> words;
    std::vector<uint8_t> memory;
    // Kept in the order they happened, so the same accesses in a different order count as a
    // difference.
    std::vector<VgaPortAccess> ports;
    long polls = 0;
    bool operator==(const Outcome &) const = default;
};

// The keys string is the console's key script, such as "esc@1" for Escape at the first poll; an
// empty one lets the render finish.
Outcome render_with(int16_t threads, int16_t width, int16_t height, const char *keys)
{
    host_console = HostConsole();
    std::string error;
    EXPECT_TRUE(console_configure(keys, nullptr, nullptr, &error)) << error;
    vga_power_on();
    set_image_size(width, height);
    allocate_test_frame();
    EXPECT_EQ(set_video_mode(width, height, 8), 0);

    Outcome outcome;
    // Hooked up only after the mode is set, so the list holds the accesses of the render alone.
    vga.on_port_access = [&outcome](const VgaPortAccess &a) { outcome.ports.push_back(a); };
    set_thread_count(threads);
    render_progressive(width, height, video_memory);
    set_thread_count(1);
    // The hook refers to the local outcome and must be gone before this function returns.
    vga.on_port_access = nullptr;

    // Rows are joined without gaps, so pixel (x, y) is word y * width + x.
    for (int16_t y = 0; y < height; ++y)
        outcome.words.insert(outcome.words.end(), frame_rows.rows[y], frame_rows.rows[y] + width);
    // Whole planes are taken, so a stray write outside the visible picture shows up too.
    for (const auto &plane : vga.planes)
        outcome.memory.insert(outcome.memory.end(), plane, plane + VGA_PLANE_SIZE);
    outcome.polls = host_console.polls;
    return outcome;
}

TEST(TraceAheadTest, EveryThreadCountRendersAsOneThread)
{
    const std::string scenes[] = {SMALL_SCENE, grid_scene()};
    // The first size is linear and polls 8 times in a whole render, the second is planar and polls
    // 32 times. "esc@29" therefore cuts short only the second.
    const int16_t sizes[][2] = {{320, 200}, {320, 240}};
    // Whole renders, and Escape at the first poll, early on and late.
    const char *const keys[] = {"", "esc@1", "esc@6", "esc@29"};
    const int16_t thread_counts[] = {2, 3, 7, available_cores()};
    for (const std::string &scene : scenes) {
        load_scene_text(scene);
        build_scene_index();
        for (const auto &size : sizes) {
            for (const char *key : keys) {
                SCOPED_TRACE(std::to_string(size[1]) + " lines, keys \"" + key + "\"");
                // The run on one thread is the reference for all other counts.
                Outcome one = render_with(1, size[0], size[1], key);
                for (int16_t threads : thread_counts)
                    EXPECT_TRUE(render_with(threads, size[0], size[1], key) == one) << threads << " threads";
            }
        }
    }
    reset_scene();
}

TEST(TraceAheadTest, EscapeAtTheFirstPollLeavesOneGroupDrawn)
{
    load_scene_text(SMALL_SCENE);
    Outcome cut = render_with(5, 320, 240, "esc@1");
    EXPECT_EQ(cut.polls, 1);
    // Only pass 0, plane 0 reached FrameRows: rows 0, 8, ... at x = 0, 4, ...
    int drawn = 0;
    // A traced pixel can be black and then counts as untouched, which is why 30 * 80 = 2400 (240 /
    // 8 rows of 320 / 4 pixels) is an upper bound and not the exact count.
    for (int16_t y = 0; y < 240; ++y)
        for (int16_t x = 0; x < 320; ++x)
            drawn += cut.words[(size_t)y * 320 + x] != 0;
    EXPECT_GT(drawn, 0);
    EXPECT_LE(drawn, 30 * 80);
    for (int16_t y = 0; y < 240; ++y) {
        for (int16_t x = 0; x < 320; ++x) {
            if (y % 8 != 0 || x % 4 != 0) {
                EXPECT_EQ(cut.words[(size_t)y * 320 + x], 0) << x << "," << y;
            }
        }
    }
    reset_scene();
}

TEST(TraceAheadTest, ThreadCountSetting)
{
    struct Case {
        const char *setting;
        bool accepted;
        int16_t count;
    };
    // Plain decimals from 1 to 256 pass; signs, blanks, fractions and leading zeros do not. The
    // count of a rejected case is not looked at.
    const Case cases[] = {
        {"1", true, 1},    {"2", true, 2},     {"256", true, 256}, {"0", false, 0},  {"257", false, 0},
        {"-1", false, 0},  {"+3", false, 0},   {"2.5", false, 0},  {"", false, 0},   {" 4", false, 0},
        {"4 ", false, 0},  {"x", false, 0},    {"08", false, 0},   {"99999", false, 0},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_EQ(configure_threads(c.setting, &error), c.accepted) << c.setting;
        if (c.accepted)
            EXPECT_EQ(platform_thread_count(), c.count);
        else
            EXPECT_NE(error.find("LUMO16_THREADS"), std::string::npos) << error;
    }
    std::string error;
    // A null setting is accepted and means one thread per available core.
    ASSERT_TRUE(configure_threads(nullptr, &error));
    EXPECT_EQ(platform_thread_count(), available_cores());
    EXPECT_GE(available_cores(), 1);
    set_thread_count(1);
}

}  // namespace
