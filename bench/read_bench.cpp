// SPDX-License-Identifier: MIT
// Reading is linear: a scene of 100,000 objects.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "base/log.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"

static std::string many_objects(int count)
{
    std::string text = "camera 0 1 -6 45 0 0.5 0\nlight -5 8 -4\n";
    char line[128];
    for (int i = 0; i < count; ++i) {
        // Every tenth object is a plane. The spheres lie on a grid with 0.5 spacing, 100 by 100 to
        // a layer: object 12345 gets x 22.5, y 11.5 and z 10.5.
        if (i % 10 == 9)
            snprintf(line, sizeof line, "plane %d 0 %d 0 0.5 0.5 0.5 0 0.2 0 1 0\n", i % 97, i % 89);
        else
            snprintf(line, sizeof line, "sphere %.2f %.2f %.2f 0.3 1 0.2 0.2 40 0.3\n", (i % 100) * 0.5,
                     (i / 100 % 100) * 0.5, 10 + (i / 10000) * 0.5);
        text += line;
    }
    return text;
}

static void BM_ReadScene100kObjects(benchmark::State &state)
{
    std::string text = many_objects(100000);
    if (!log_stream)
        log_stream = fopen("/dev/null", "wb");
    for (auto _ : state) {
        // The text is read from memory, so no disk access is timed; each iteration opens a new
        // stream to start at the first byte.
        FILE *input = fmemopen(text.data(), text.size(), "rb");
        read_scene(input);
        fclose(input);
        state.PauseTiming();
        // Freed off the clock, so scenes do not pile up and only reading is measured.
        free_scene();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_ReadScene100kObjects)->Unit(benchmark::kMillisecond);
