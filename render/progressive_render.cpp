#include "render/progressive_render.h"

#include "base/frame.h"
#include "base/pixel_format.h"
#include "display/vga_driver.h"
#include "platform/key_codes.h"
#include "scene/scene_model.h"
#include "trace/camera.h"
#include "trace/shade.h"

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

static void render_row(const CameraBasis &basis, int16_t row, int16_t first_x, int16_t width,
                       int16_t step, VideoPointer dest)
{
    uint16_t *words = frame_rows.rows[row];
    for (int16_t x = first_x; x < width; x = (int16_t)(x + step)) {
        Vector3f colour = cast_ray(primary_ray_through(basis, x, row), 0);
        Rgb8 c = {channel_to_byte(colour.x), channel_to_byte(colour.y), channel_to_byte(colour.z)};
        words[x] = pack_rgb565(c);
        *dest = pack_rgb332(c);
        ++dest;
    }
}

void render_progressive(int16_t width, int16_t height, VideoPointer screen)
{
    ScreenLayout layout = screen_layout(width, height);
    // The basis depends on the camera alone; once per render gives the same bits.
    CameraBasis basis = camera_basis(camera.position, camera.target);
    for (int16_t pass = 0; pass < PASSES; ++pass) {
        for (int16_t plane = 0; plane < layout.planes; ++plane) {
            if (layout.planes > 1)
                set_plane_mask((int16_t)(1 << plane));
            for (int16_t row = pass; row < height; row = (int16_t)(row + PASSES))
                render_row(basis, row, plane, width, layout.column_step,
                           screen + (uint32_t)(row * layout.stride));
            if (escape_pressed())
                return;
        }
    }
}
