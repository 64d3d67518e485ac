// SPDX-License-Identifier: MIT
// The tracer alone: every pixel of a 320x240 picture, row by row as the
// program traces them (trace_pixels), nothing shown; at each lane width
// this CPU has (the argument: 2, 4 or 8), the table of lane forms chosen
// for it before the scene's searches are built.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "base/frame.h"
#include "bench_support.h"
#include "render/trace_pixel.h"
#include "trace/camera.h"
#include "trace/hit_search.h"
#include "trace/index/scene_index.h"
#include "trace/lane_forms.h"
#include "trace/shade.h"

// The lane width of state's argument, or false (and the benchmark skipped)
// where this CPU has none so wide.
static bool lanes_chosen(benchmark::State &state)
{
    int16_t lanes = (int16_t)state.range(0);
    if (lanes > widest_lanes_here()) {
        state.SkipWithError("this CPU has no lanes so wide");
        return false;
    }
    choose_lane_forms(lanes);
    return true;
}

// With no scene named, the one already loaded; its searches built as the
// program builds them.
static void trace_all_pixels(benchmark::State &state, const char *scene)
{
    if (scene) {
        if (!lanes_chosen(state))
            return;
        bench_load(bench_path(scene), 320, 240);
        free_scene_index();
        build_scene_index();
        build_search_buffers();
    }
    const CameraBasis basis = camera_basis(camera.position, camera.target);
    for (auto _ : state) {
        int sum = 0;
        for (int16_t y = 0; y < yres; ++y)
            for (int16_t x = 0; x < xres;) {
                Rgb8 pixels[PIXELS_AT_ONCE];
                int16_t count = trace_pixels(basis, x, 1, xres, y, pixels);
                for (int16_t i = 0; i < count; ++i)
                    sum += pixels[i].r;
                x = (int16_t)(x + count);
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * xres * yres);
    state.counters["ns_per_pixel"] = benchmark::Counter(
        (double)state.iterations() * xres * yres, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    choose_lane_forms(widest_lanes_here());
}

// Every lane width there is; lanes_chosen skips those this CPU lacks.
static void every_lane_width(benchmark::internal::Benchmark *b)
{
    for (int lanes : {2, 4, 8})
        b->Arg(lanes);
}

static void BM_TraceTenObjects(benchmark::State &state)
{
    trace_all_pixels(state, "bench/scenes/ten-objects.scn");
}
BENCHMARK(BM_TraceTenObjects)->Apply(every_lane_width)->Unit(benchmark::kMillisecond);

static void BM_TraceTwoBalls(benchmark::State &state)
{
    trace_all_pixels(state, "scenes/twoballs.scn");
}
BENCHMARK(BM_TraceTwoBalls)->Apply(every_lane_width)->Unit(benchmark::kMillisecond);

// The large scenes of bench/make_scenes.py, through the spatial index, as
// the program traces them (run the script first; without its scenes these
// say so and measure nothing).
static void trace_indexed(benchmark::State &state, const char *name)
{
    std::string path = bench_path(std::string("build/bench-scenes/") + name + ".scn");
    if (access(path.c_str(), R_OK) != 0) {
        state.SkipWithError("no such scene: run bench/make_scenes.py");
        return;
    }
    if (!lanes_chosen(state))
        return;
    bench_load(path, 320, 240);
    free_scene_index();
    build_scene_index();
    build_search_buffers();
    trace_all_pixels(state, nullptr);
}

BENCHMARK_CAPTURE(trace_indexed, grid_10000, "grid-10000")->Apply(every_lane_width)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(trace_indexed, flake_7381, "flake-7381")->Apply(every_lane_width)->Unit(benchmark::kMillisecond);
