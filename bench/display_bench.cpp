// SPDX-License-Identifier: MIT
// What the display adds to tracing: the progressive render into the
// emulated adapter, the scan-out and PNG of a screenshot, one dither pass.
#include <benchmark/benchmark.h>

#include "base/frame.h"
#include "bench_support.h"
#include "display/dither.h"
#include "display/palette.h"
#include "display/vga_driver.h"
#include "platform/host/screenshot.h"
#include "platform/vga/adapter.h"
#include "platform/vga/scanout.h"
#include "render/progressive_render.h"

// Times the display stages on one 320x240 scene. Each benchmark calls start_display before its
// state loop, so loading, mode setting and palette setup stay out of the measurement. Those that
// work on a finished picture also render it once before the loop.
static void start_display()
{
    bench_load(bench_path("scenes/twoballs.scn"), 320, 240);
    vga_power_on();
    set_video_mode(320, 240, 8);
    setup_fixed_palette();
}

static void BM_RenderProgressiveTwoBalls(benchmark::State &state)
{
    start_display();
    // Each pass draws over the picture the last one left; nothing is cleared in between.
    for (auto _ : state)
        render_progressive(xres, yres, video_memory);
}
BENCHMARK(BM_RenderProgressiveTwoBalls)->Unit(benchmark::kMillisecond);

static void BM_ScreenshotPng(benchmark::State &state)
{
    start_display();
    render_progressive(xres, yres, video_memory);
    for (auto _ : state) {
        // Declared inside the loop, so building and freeing the picture counts in the time.
        ScanoutPicture picture;
        vga_scanout(&picture);
        std::string error;
        write_png("/tmp/lumo16-bench-shot.png", picture, &error);
    }
}
BENCHMARK(BM_ScreenshotPng)->Unit(benchmark::kMillisecond);

static void BM_DitherPass(benchmark::State &state)
{
    start_display();
    // The redisplay reads frame_rows back, so they must hold a rendered picture first.
    render_progressive(xres, yres, video_memory);
    for (auto _ : state)
        dither_redisplay();
}
BENCHMARK(BM_DitherPass)->Unit(benchmark::kMillisecond);

static void BM_Scanout(benchmark::State &state)
{
    start_display();
    render_progressive(xres, yres, video_memory);
    for (auto _ : state) {
        ScanoutPicture picture;
        vga_scanout(&picture);
        // Nothing else reads the pixels, so this keeps the compiler from dropping the work as
        // unused.
        benchmark::DoNotOptimize(picture.rgb.data());
    }
}
BENCHMARK(BM_Scanout)->Unit(benchmark::kMillisecond);
