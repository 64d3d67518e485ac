// SPDX-License-Identifier: MIT
#include "app/program.h"

#include <stdio.h>

#include "app/command_line.h"
#include "app/key_loop.h"
#include "base/checked_alloc.h"
#include "base/frame.h"
#include "base/log.h"
#include "base/progress.h"
#include "display/palette.h"
#include "display/vga_driver.h"
#include "platform/platform.h"
#include "render/progressive_render.h"
#include "scene/scene_reader.h"
#include "trace/hit_search.h"
#include "trace/index/scene_index.h"

// Carries one run from arguments to exit status: the command line settles size and input, rows are
// allocated, the scene is loaded, and only then does the video mode change and rendering start.
// The key loop holds the picture until the user quits, then the text screen comes back.
static const int16_t BITS_PER_PIXEL = 8;

// One separate, cleared block per row: together they exceed 64 KiB.
static void allocate_frame_rows()
{
    frame_rows.rows = (uint16_t **)checked_alloc((long)yres * (long)sizeof(uint16_t *));
    for (int16_t y = 0; y < yres; ++y)
        frame_rows.rows[y] = (uint16_t *)checked_alloc((long)xres * 2);
}

static void load_scene(FILE *input)
{
    // Set before reading starts, because progress_report returns at once while no shower is set.
    progress_show_with(platform_show_progress);
    platform_ready_heap_for(input);
    read_scene(input);
    if (input != stdin)
        fclose(input);
    if (platform_spatial_index_enabled()) {
        BuildThreads threads = {platform_thread_count(), platform_start_workers, platform_join_workers};
        build_scene_index(&threads);
        build_search_buffers(&threads);
    }
    progress_end();
}

int run_program(int argc, char **argv)
{
    log_message("starting lumo16\n");
    CommandLine line = {stdin, xres, yres};
    int status = parse_command_line(argc, argv, &line);
    // -1 means go on; 0 after -h and 1 after a refused argument are exit statuses.
    if (status >= 0)
        return status;
    xres = line.width;
    yres = line.height;
    if (platform_start() != 0)
        return 1;
    // A height of 0 gets no further than the row allocation below, where checked_alloc refuses the
    // zero-byte table and exits with status 1.
    aspect = (float)((double)xres / yres);

    allocate_frame_rows();
    load_scene(line.input);

    log_message("initializing graphics: %dx%d 8bpp\n", xres, yres);
    if (set_video_mode(xres, yres, BITS_PER_PIXEL) != 0)
        return 1;
    setup_fixed_palette();
    log_message("starting rendering\n");
    render_progressive(xres, yres, video_memory);
    log_message("rendering done\n");
    run_key_loop();
    log_message("restoring text mode\n");
    restore_vga_state();
    restore_text_screen();
    return 0;
}

