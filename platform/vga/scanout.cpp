// SPDX-License-Identifier: MIT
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

// What each of the 256 pixel values shows: the DAC entry the pixel mask
// selects, in 8-bit intensities. Worked out once per scan.
struct ShownColours {
    uint8_t rgb[DAC_ENTRIES][DAC_COMPONENTS];
};

void shown_colours(ShownColours *shown)
{
    for (int value = 0; value < DAC_ENTRIES; ++value) {
        const uint8_t *entry = vga.dac.entries[value & vga.dac.pel_mask];
        for (int k = 0; k < DAC_COMPONENTS; ++k)
            shown->rgb[value][k] = dac_to_8bit(entry[k]);
    }
}

// Each character clock fetches the four planes at one offset: four pixels.
void scan_256_colour(ScanoutPicture *picture)
{
    ShownColours shown;
    shown_colours(&shown);
    const uint8_t *cr = vga.crtc.regs;
    uint32_t start = (uint32_t)(cr[CRTC_START_HIGH] << 8 | cr[CRTC_START_LOW]);
    uint32_t row_step = 2u * cr[CRTC_OFFSET];
    int clocks = character_clocks();
    uint8_t *out = picture->rgb.data();
    for (int y = 0; y < picture->height; ++y) {
        uint32_t ma = start + (uint32_t)y * row_step;
        for (int clock = 0; clock < clocks; ++clock) {
            uint32_t offset = plane_offset((ma + (uint32_t)clock) & PLANE_OFFSET_MASK);
            for (int plane = 0; plane < VGA_PLANES; ++plane) {
                const uint8_t *colour = shown.rgb[vga.planes[plane][offset]];
                out[0] = colour[0];
                out[1] = colour[1];
                out[2] = colour[2];
                out += 3;
            }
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
