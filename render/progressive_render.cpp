// SPDX-License-Identifier: MIT
#include "render/progressive_render.h"

#include "base/frame.h"
#include "base/pixel_format.h"
#include "display/vga_driver.h"
#include "platform/key_codes.h"
#include "render/trace_ahead.h"
#include "render/trace_pixel.h"
#include "scene/scene_model.h"
#include "trace/camera.h"

static const int16_t PASSES = 8;

ScreenLayout screen_layout(int16_t width, int16_t height)
{
    if (width == 320 && height == 240)
        return {(int16_t)(width / 4), 4, 4};
    return {width, 1, 1};
}

// Drains waiting keys; true when one of them is Escape.
static bool escape_pressed()
{
    while (console_key_waiting()) {
        if (console_read_key() == KEY_CODE_ESCAPE)
            return true;
    }
    return false;
}

// Where the rows' pixels come from: traced as each row is put on the
// screen, or taken in the same order from the threads tracing ahead.
struct RowSource {
    CameraBasis basis;
    bool ahead;
    int32_t next_span;  // the next row's number in screen order
};

static void put_row(RowSource *source, int16_t row, int16_t first_x, int16_t width, int16_t step,
                    VideoPointer dest)
{
    const Rgb8 *traced = nullptr;
    if constexpr (PLATFORM_HAS_THREADS) {
        if (source->ahead)
            traced = traced_span(source->next_span);
    }
    ++source->next_span;
    uint16_t *words = frame_rows.rows[row];
    for (int16_t x = first_x; x < width;) {
        Rgb8 colours[PIXELS_AT_ONCE];
        int16_t count = 1;
        if (traced)
            colours[0] = *traced++;
        else
            count = trace_pixels(source->basis, x, step, width, row, colours);
        for (int16_t i = 0; i < count; ++i, x = (int16_t)(x + step)) {
            words[x] = pack_rgb565(colours[i]);
            *dest = pack_rgb332(colours[i]);
            ++dest;
        }
    }
}

// The eight passes, group by group, each group followed by a poll of the
// keyboard; Escape ends the render where it is.
static void put_passes(RowSource *source, ScreenLayout layout, int16_t width, int16_t height, VideoPointer screen)
{
    for (int16_t pass = 0; pass < PASSES; ++pass) {
        for (int16_t plane = 0; plane < layout.planes; ++plane) {
            if (layout.planes > 1)
                set_plane_mask((int16_t)(1 << plane));
            for (int16_t row = pass; row < height; row = (int16_t)(row + PASSES))
                put_row(source, row, plane, width, layout.column_step, screen + (uint32_t)(row * layout.stride));
            if (escape_pressed())
                return;
        }
    }
}

void render_progressive(int16_t width, int16_t height, VideoPointer screen)
{
    ScreenLayout layout = screen_layout(width, height);
    // The basis depends on the camera alone; once per render gives the same bits.
    RowSource source = {camera_basis(camera.position, camera.target), false, 0};
    if constexpr (PLATFORM_HAS_THREADS) {
        if (platform_thread_count() > 1)
            source.ahead = start_trace_ahead(source.basis, layout, width, height, PASSES);
    }
    put_passes(&source, layout, width, height, screen);
    if constexpr (PLATFORM_HAS_THREADS) {
        if (source.ahead)
            stop_trace_ahead();
    }
}
