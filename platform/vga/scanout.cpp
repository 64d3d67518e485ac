// Scan-out: the picture a monitor would show, from registers and planes.
#include "platform/vga/scanout.h"

#include <string.h>

#include "platform/vga/adapter.h"

namespace {

// Display addresses wrap within one plane.
const uint32_t PLANE_OFFSET_MASK = VGA_PLANE_SIZE - 1;

bool is_256_colour()
{
    return (vga.gfx.regs[GFX_MODE] & GFX_MODE_SHIFT_256) && (vga.attr.regs[ATTR_MODE_CONTROL] & ATTR_MODE_CONTROL_8_BIT);
}

int character_clocks()
{
    return vga.crtc.regs[CRTC_HORIZONTAL_DISPLAY_END] + 1;
}

int scan_lines_per_row()
{
    uint8_t max_scan = vga.crtc.regs[CRTC_MAX_SCAN_LINE];
    return ((max_scan & CRTC_MAX_SCAN_LINE_COUNT) + 1) * ((max_scan & CRTC_MAX_SCAN_LINE_DOUBLE) ? 2 : 1);
}

int display_lines()
{
    const uint8_t *cr = vga.crtc.regs;
    int end = cr[CRTC_VERTICAL_DISPLAY_END];
    if (cr[CRTC_OVERFLOW] & CRTC_OVERFLOW_DISPLAY_END_8)
        end |= 0x100;
    if (cr[CRTC_OVERFLOW] & CRTC_OVERFLOW_DISPLAY_END_9)
        end |= 0x200;
    return end + 1;
}

bool display_blank()
{
    return !vga.attr.palette_source || (vga.seq.regs[SEQ_RESET] & SEQ_RESET_RUN) != SEQ_RESET_RUN ||
           (vga.seq.regs[SEQ_CLOCKING] & SEQ_CLOCKING_SCREEN_OFF);
}

// The plane offset of display address MA, by the CRTC's addressing mode.
uint32_t plane_offset(uint32_t ma)
{
    if (vga.crtc.regs[CRTC_UNDERLINE] & CRTC_UNDERLINE_DOUBLEWORD)
        return (ma << 2) & PLANE_OFFSET_MASK;
    if (vga.crtc.regs[CRTC_MODE_CONTROL] & CRTC_MODE_CONTROL_BYTE)
        return ma & PLANE_OFFSET_MASK;
    // Word mode: bit 13 of the address comes round into bit 0.
    return ((ma << 1) | ((ma >> 13) & 1)) & PLANE_OFFSET_MASK;
}

void put_pixel(ScanoutPicture *picture, int x, int y, uint8_t index)
{
    const uint8_t *entry = vga.dac.entries[index & vga.dac.pel_mask];
    uint8_t *out = &picture->rgb[3 * ((size_t)y * picture->width + x)];
    out[0] = dac_to_8bit(entry[0]);
    out[1] = dac_to_8bit(entry[1]);
    out[2] = dac_to_8bit(entry[2]);
}

// Each character clock fetches the four planes at one offset: four pixels.
void scan_256_colour(ScanoutPicture *picture)
{
    const uint8_t *cr = vga.crtc.regs;
    uint32_t start = (uint32_t)(cr[CRTC_START_HIGH] << 8 | cr[CRTC_START_LOW]);
    uint32_t row_step = 2u * cr[CRTC_OFFSET];
    int clocks = character_clocks();
    for (int y = 0; y < picture->height; ++y) {
        uint32_t ma = start + (uint32_t)y * row_step;
        for (int clock = 0; clock < clocks; ++clock) {
            uint32_t offset = plane_offset((ma + (uint32_t)clock) & PLANE_OFFSET_MASK);
            for (int plane = 0; plane < VGA_PLANES; ++plane)
                put_pixel(picture, 4 * clock + plane, y, vga.planes[plane][offset]);
        }
    }
}

}  // namespace

void scanout_size(int *width, int *height)
{
    if (is_256_colour()) {
        // A pixel is two dots; each row lasts one or more scan lines.
        *width = character_clocks() * 4;
        *height = display_lines() / scan_lines_per_row();
        return;
    }
    int dots = (vga.seq.regs[SEQ_CLOCKING] & SEQ_CLOCKING_8_DOTS) ? 8 : 9;
    *width = character_clocks() * dots;
    *height = display_lines();
}

void vga_scanout(ScanoutPicture *picture)
{
    scanout_size(&picture->width, &picture->height);
    picture->rgb.assign((size_t)picture->width * picture->height * 3, 0);
    // Text modes scan out blank: no font is drawn.
    if (display_blank() || !is_256_colour())
        return;
    scan_256_colour(picture);
}
