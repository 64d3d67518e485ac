/*
 * Renders the emulated adapter's registers, planes and palette as an RGB picture. vga_scanout
 * sizes and blackens the picture, then has scan_256_colour fill it if the display is on and in a
 * 256-colour mode. Each pixel's byte is found through plane_offset and coloured by put_pixel. The
 * adapter's state is read from the global vga during the call and is not changed.
 */
#include "platform/host/vga_scanout.h"

#include <string.h>

#include "display/vga_ports.h"
#include "platform/host/vga.h"

namespace {

const uint8_t CR_HORIZONTAL_DISPLAY_END = 0x01;
const uint8_t CR_OVERFLOW = 0x07;
const uint8_t CR_MAX_SCAN_LINE = 0x09;
const uint8_t CR_START_HIGH = 0x0C;
const uint8_t CR_START_LOW = 0x0D;
const uint8_t CR_VERTICAL_DISPLAY_END = 0x12;
const uint8_t CR_OFFSET = 0x13;
const uint8_t CR_UNDERLINE = 0x14;
const uint8_t CR_MODE_CONTROL = 0x17;
const uint8_t SR_CLOCKING = 0x01;
const uint8_t GR_MODE = 0x05;
const uint8_t AR_MODE_CONTROL = 0x10;

const uint8_t SCREEN_OFF = 0x20;         // SR1
const uint8_t EIGHT_DOT_CHARACTERS = 0x01;  // SR1
const uint8_t SHIFT_256 = 0x40;          // GR5
const uint8_t PIXEL_WIDTH_8BIT = 0x40;   // AR10
const uint8_t DOUBLE_SCAN = 0x80;        // CR09
const uint8_t DOUBLEWORD_MODE = 0x40;    // CR14
const uint8_t BYTE_MODE = 0x40;          // CR17
const uint8_t RESET_BITS = 0x03;         // SR0, both active low

bool is_256_colour()
{
    // The graphics and attribute controllers must both be set for 256 colours; one alone does not
    // count.
    return (vga.gfx.regs[GR_MODE] & SHIFT_256) && (vga.attr.regs[AR_MODE_CONTROL] & PIXEL_WIDTH_8BIT);
}

int character_clocks()
{
    // The register holds the count less one: 79 means 80 clocks.
    return vga.crtc.regs[CR_HORIZONTAL_DISPLAY_END] + 1;
}

int scan_lines_per_row()
{
    uint8_t max_scan = vga.crtc.regs[CR_MAX_SCAN_LINE];
    // Bits 4-0 hold the lines less one, so 0x41 gives 2; with the double-scan bit, 0xC1 gives 4.
    return ((max_scan & 0x1F) + 1) * ((max_scan & DOUBLE_SCAN) ? 2 : 1);
}

int display_lines()
{
    const uint8_t *cr = vga.crtc.regs;
    // A ten-bit value: overflow bit 1 becomes bit 8 and bit 6 becomes bit 9. With 0x8F here and
    // 0x1F in overflow, end is 0x18F, or 400 lines.
    int end = cr[CR_VERTICAL_DISPLAY_END] | ((cr[CR_OVERFLOW] & 0x02) << 7) |
              ((cr[CR_OVERFLOW] & 0x40) << 3);
    return end + 1;
}

bool display_blank()
{
    return !vga.attr.palette_source || (vga.seq.regs[SEQ_RESET] & RESET_BITS) != RESET_BITS ||
           (vga.seq.regs[SR_CLOCKING] & SCREEN_OFF);
}

// The plane offset of display address MA, by the CRTC's addressing mode.
uint32_t plane_offset(uint32_t ma)
{
    // Doubleword mode is tested first and so overrides byte mode: address 1 reads offset 4.
    if (vga.crtc.regs[CR_UNDERLINE] & DOUBLEWORD_MODE)
        return (ma << 2) & 0xFFFF;
    if (vga.crtc.regs[CR_MODE_CONTROL] & BYTE_MODE)
        return ma & 0xFFFF;
    // Word mode doubles the address and brings bit 13 round to bit 0: 0x2000 becomes 0x4001.
    return ((ma << 1) | ((ma >> 13) & 1)) & 0xFFFF;
}

void put_pixel(ScanoutPicture *picture, int x, int y, uint8_t index)
{
    // The mask applies to the index before the lookup, not to the colour.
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
    uint32_t start = (uint32_t)(cr[CR_START_HIGH] << 8 | cr[CR_START_LOW]);
    // The offset register counts in twos: 40 steps 80 addresses, which is 320 pixels in this mode.
    uint32_t row_step = 2u * cr[CR_OFFSET];
    int clocks = character_clocks();
    for (int y = 0; y < picture->height; ++y) {
        uint32_t ma = start + (uint32_t)y * row_step;
        for (int clock = 0; clock < clocks; ++clock) {
            // Addresses wrap at 64 KiB, so a high start address carries on from the plane's
            // beginning and never indexes past it.
            uint32_t offset = plane_offset((ma + (uint32_t)clock) & 0xFFFF);
            for (int plane = 0; plane < 4; ++plane)
                put_pixel(picture, 4 * clock + plane, y, vga.planes[plane][offset]);
        }
    }
}

}  // namespace

void scanout_size(int *width, int *height)
{
    // 80 clocks and 400 lines at 2 lines a row give 320 by 200.
    if (is_256_colour()) {
        // A pixel is two dots; each row lasts one or more scan lines.
        *width = character_clocks() * 4;
        *height = display_lines() / scan_lines_per_row();
        return;
    }
    int dots = (vga.seq.regs[SR_CLOCKING] & EIGHT_DOT_CHARACTERS) ? 8 : 9;
    *width = character_clocks() * dots;
    *height = display_lines();
}

void vga_scanout(ScanoutPicture *picture)
{
    scanout_size(&picture->width, &picture->height);
    // Zero is black, so the early return below still leaves a full-sized picture.
    picture->rgb.assign((size_t)picture->width * picture->height * 3, 0);
    // Text modes scan out blank: no font is drawn.
    if (display_blank() || !is_256_colour())
        return;
    scan_256_colour(picture);
}
