// The tracer alone: every pixel of a 320x240 picture through
// primary_ray_for_pixel and cast_ray, nothing shown.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "trace/camera.h"
#include "trace/frame.h"
#include "trace/shade.h"

static void trace_all_pixels(benchmark::State &state, const char *scene)
{
    bench_load(bench_path(scene), 320, 240);
    for (auto _ : state) {
        float sum = 0;
        for (int16_t y = 0; y < yres; ++y)
            for (int16_t x = 0; x < xres; ++x)
                sum += cast_ray(primary_ray_for_pixel(x, y), 0).x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * xres * yres);
    state.counters["ns_per_pixel"] = benchmark::Counter(
        (double)state.iterations() * xres * yres, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

static void BM_TraceTenObjects(benchmark::State &state)
{
    trace_all_pixels(state, "bench/scenes/ten-objects.scn");
}
BENCHMARK(BM_TraceTenObjects)->Unit(benchmark::kMillisecond);

static void BM_TraceTwoBalls(benchmark::State &state)
{
    trace_all_pixels(state, "scenes/two-balls.scn");
}
BENCHMARK(BM_TraceTwoBalls)->Unit(benchmark::kMillisecond);
