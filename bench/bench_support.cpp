// SPDX-License-Identifier: MIT
#include "bench_support.h"

#include <stdio.h>
#include <stdlib.h>

#include "base/frame.h"
#include "base/log.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"

// Sets up the scene and frame globals that the program driver would otherwise fill, so a benchmark
// can call the renderer directly.
std::string bench_path(const std::string &relative)
{
    return std::string(LUMO16_SOURCE_DIR) + "/" + relative;
}

void bench_load(const std::string &path, int width, int height)
{
    // log_message opens logfile.log only while log_stream is null, so presetting it keeps the log
    // out of the working directory.
    if (!log_stream)
        log_stream = fopen("/dev/null", "wb");
    objects = nullptr;  // the benchmark process never frees its scenes
    light_table = {};
    camera = {};
    FILE *input = fopen(path.c_str(), "rb");
    if (!input) {
        perror(path.c_str());
        exit(1);
    }
    read_scene(input);
    fclose(input);
    xres = (int16_t)width;
    yres = (int16_t)height;
    aspect = (float)((double)xres / yres);
    frame_rows.rows = (uint16_t **)calloc((size_t)height, sizeof(uint16_t *));
    // Two bytes per RGB565 pixel: a 320-wide row takes 640 bytes.
    for (int y = 0; y < height; ++y)
        frame_rows.rows[y] = (uint16_t *)calloc((size_t)width, 2);
}
