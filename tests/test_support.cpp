// SPDX-License-Identifier: MIT
#include "test_support.h"

#include <stdio.h>
#include <stdlib.h>

#include "base/frame.h"
#include "base/log.h"
#include "display/palette.h"
#include "platform/vga/adapter.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "trace/index/scene_index.h"

// Puts the program's globals into a known state for a test: scene model, log stream, image size
// and frame rows. Loading a scene clears the old one first, the index before the objects it points
// to, and swaps in a quiet log for the length of the read. Frame rows take their dimensions from
// xres and yres, so the size must be set before they are allocated.
void reset_scene()
{
    free_scene_index();
    free_scene();
}

std::string load_scene_text(const std::string &text)
{
    reset_scene();
    FILE *input = fmemopen((void *)text.data(), text.size(), "rb");
    if (text.empty())  // fmemopen refuses a buffer of size 0
        input = fopen("/dev/null", "rb");
    // "loading scene file" goes nowhere rather than into a logfile.log here.
    static FILE *quiet_log = fopen("/dev/null", "wb");
    FILE *saved_log = log_stream;
    log_stream = quiet_log;
    ::testing::internal::CaptureStderr();
    read_scene(input);
    std::string err = ::testing::internal::GetCapturedStderr();
    log_stream = saved_log;
    fclose(input);
    return err;
}

void set_image_size(int16_t width, int16_t height)
{
    xres = width;
    yres = height;
    aspect = (float)((double)width / height);
}

// Rows in the present frame, kept because yres may have changed by the time they are freed.
static int16_t allocated_rows;

void allocate_test_frame()
{
    if (frame_rows.rows) {
        for (int16_t y = 0; y < allocated_rows; ++y)
            free(frame_rows.rows[y]);
        free(frame_rows.rows);
    }
    frame_rows.rows = (uint16_t **)calloc((size_t)yres, sizeof(uint16_t *));
    for (int16_t y = 0; y < yres; ++y)
        frame_rows.rows[y] = (uint16_t *)calloc((size_t)xres, 2);
    allocated_rows = yres;
}

void FixedPaletteTest::SetUp()
{
    vga_power_on();
    // Closing a tmpfile also deletes it, so TearDown leaves nothing behind.
    log_stream = tmpfile();
    setup_fixed_palette();
}

void FixedPaletteTest::TearDown()
{
    fclose(log_stream);
    log_stream = nullptr;
}
