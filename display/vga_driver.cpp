// SPDX-License-Identifier: MIT
#include "display/vga_driver.h"

#include <stdio.h>

#include "platform/platform.h"

VgaSavedState vga_saved_state;
static uint8_t start_mode;  // the BIOS mode found at start

// Index in the low byte, value in the high byte.
const uint16_t planar_crtc_table[PLANAR_CRTC_WORDS] = {
    0x0D06,  // vertical total
    0x3E07,  // overflow
    0x4109,  // maximum scan line (each line scanned twice)
    0xEA10,  // vertical retrace start
    0xAC11,  // vertical retrace end; sets the CR00-07 protection again
    0xDF12,  // vertical display end
    0x0014,  // underline location (doubleword addressing off)
    0xE715,  // start vertical blanking
    0x0616,  // end vertical blanking
    0xE317,  // mode control (byte addressing)
};

static const uint8_t MEMORY_MODE_UNCHAINED = 0x06;
static const uint8_t RESET_SYNCHRONOUS = 0x01;
static const uint8_t RESET_RUN = 0x03;
static const uint8_t MISC_480_LINES = 0xE3;
static const uint8_t ALL_PLANES = 0x0F;
static const uint32_t PLANAR_CLEAR_WORDS = 32768;

// One 16-bit write reaches both ports: the low byte goes to the index port, the high byte to the
// data port after it. Index 0x04 with value 0x06 goes out as 0x0604.
static void write_register16(uint16_t port, uint8_t index, uint8_t value)
{
    port_out16(port, (uint16_t)(index | (value << 8)));
}

static void write_register(uint16_t port, uint8_t index, uint8_t value)
{
    port_out8(port, index);
    port_out8((uint16_t)(port + 1), value);
}

// Clears CR11 bit 7 so that CR00-07 take writes again.
static void unlock_crtc()
{
    port_out8(PORT_CRTC, CRTC_VERTICAL_RETRACE_END);
    uint8_t value = port_in8(PORT_CRTC_DATA);
    port_out8(PORT_CRTC_DATA, (uint8_t)(value & ~CRTC_PROTECT));
}

int16_t set_video_mode(int16_t width, int16_t height, int16_t bits_per_pixel)
{
    if (width != 320 || bits_per_pixel != 8) {
        fputs("currently only 320-wide 8bpp modes supported\n", stderr);
        return -1;
    }
    if (height == 200) {
        // Both the mode number and the registers must be read before the switch, or they would
        // describe the graphics mode.
        start_mode = bios_get_video_mode();
        save_vga_state();
        bios_set_video_mode(VIDEO_MODE_13H);
        return 0;
    }
    if (height == 240) {
        start_mode = bios_get_video_mode();
        save_vga_state();
        init_planar_320x240();
        return 0;
    }
    fputs("currently only 200 and 240 heights supported\n", stderr);
    return -1;
}

void save_vga_state()
{
    VgaSavedState &s = vga_saved_state;
    // The attribute controller takes index and data at one port in turn; the status read makes
    // sure the next write counts as an index.
    for (uint8_t i = 0; i < ATTRIBUTE_REGISTERS; ++i) {
        port_in8(PORT_INPUT_STATUS_1);
        port_out16(PORT_ATTRIBUTE, i);
        s.attribute_regs[i] = port_in8(PORT_ATTRIBUTE_READ);
    }
    for (uint8_t i = 0; i < GRAPHICS_REGISTERS; ++i) {
        port_out8(PORT_GRAPHICS, i);
        s.graphics_regs[i] = port_in8(PORT_GRAPHICS_DATA);
    }
    for (uint8_t i = 0; i < SEQUENCER_REGISTERS; ++i) {
        port_out8(PORT_SEQUENCER, i);
        s.sequencer_regs[i] = port_in8(PORT_SEQUENCER_DATA);
    }
    for (uint8_t i = 0; i < CRTC_REGISTERS; ++i) {
        port_out8(PORT_CRTC, i);
        s.crtc_regs[i] = port_in8(PORT_CRTC_DATA);
    }
    s.misc_output = port_in8(PORT_MISC_READ);
    for (int16_t i = 0; i < DAC_ENTRIES; ++i) {
        port_out8(PORT_DAC_READ_INDEX, (uint8_t)i);
        for (int k = 0; k < DAC_COMPONENTS; ++k)
            s.dac_palette[i][k] = port_in8(PORT_DAC_DATA);
    }
}

void restore_vga_state()
{
    const VgaSavedState &s = vga_saved_state;
    // These index writes have bit 5 clear, which cuts the palette off from the display; the write
    // after the loop sets it again.
    for (uint8_t i = 0; i < ATTRIBUTE_REGISTERS; ++i) {
        port_in8(PORT_INPUT_STATUS_1);
        port_out8(PORT_ATTRIBUTE, i);
        port_out8(PORT_ATTRIBUTE, s.attribute_regs[i]);
    }
    port_in8(PORT_INPUT_STATUS_1);
    port_out8(PORT_ATTRIBUTE, ATTRIBUTE_PALETTE_SOURCE);  // the picture shows again

    for (uint8_t i = 0; i < GRAPHICS_REGISTERS; ++i)
        write_register(PORT_GRAPHICS, i, s.graphics_regs[i]);
    for (uint8_t i = 0; i < SEQUENCER_REGISTERS; ++i)
        write_register(PORT_SEQUENCER, i, s.sequencer_regs[i]);
    // Register 0x11 gets its saved protection bit back in turn.
    unlock_crtc();
    for (uint8_t i = 0; i < CRTC_REGISTERS; ++i)
        write_register(PORT_CRTC, i, s.crtc_regs[i]);
    port_out8(PORT_MISC_WRITE, s.misc_output);
    for (int16_t i = 0; i < DAC_ENTRIES; ++i) {
        port_out8(PORT_DAC_WRITE_INDEX, (uint8_t)i);
        for (int k = 0; k < DAC_COMPONENTS; ++k)
            port_out8(PORT_DAC_DATA, s.dac_palette[i][k]);
    }
}

void init_planar_320x240()
{
    // Mode 13h supplies the 256-colour setup; the steps below change only the memory layout and
    // the vertical timing.
    bios_set_video_mode(VIDEO_MODE_13H);
    write_register16(PORT_SEQUENCER, SEQ_MEMORY_MODE, MEMORY_MODE_UNCHAINED);
    // The sequencer is held in reset while the miscellaneous output register, which selects the
    // dot clock, changes.
    write_register16(PORT_SEQUENCER, SEQ_RESET, RESET_SYNCHRONOUS);
    port_out8(PORT_MISC_WRITE, MISC_480_LINES);
    write_register16(PORT_SEQUENCER, SEQ_RESET, RESET_RUN);
    unlock_crtc();
    for (int i = 0; i < PLANAR_CRTC_WORDS; ++i)
        port_out16(PORT_CRTC, planar_crtc_table[i]);
    write_register16(PORT_SEQUENCER, SEQ_MAP_MASK, ALL_PLANES);

    // With all four planes enabled, 64 KiB of zeros clear 256 KiB.
    video_fill(video_memory, 0, PLANAR_CLEAR_WORDS * 2);
}

// Needs an earlier successful set_video_mode: until then start_mode is 0, and that is the mode the
// BIOS would be asked for.
void restore_text_screen()
{
    bios_set_video_mode(start_mode);
}

// Bit n of the mask lets plane n take writes; only the low byte counts. Mask 0x01 goes out as
// 0x0102.
void set_plane_mask(int16_t mask)
{
    port_out16(PORT_SEQUENCER, (uint16_t)(((mask & 0xFF) << 8) | SEQ_MAP_MASK));
}

void set_dac_entry(int16_t index, int16_t r, int16_t g, int16_t b)
{
    // The DAC takes red, green and blue in that order after the index. It holds 6 bits per
    // component, so 255 becomes 63 and 224 becomes 56.
    port_out8(PORT_DAC_WRITE_INDEX, (uint8_t)(index & 0xFF));
    port_out8(PORT_DAC_DATA, (uint8_t)((uint16_t)r >> 2));
    port_out8(PORT_DAC_DATA, (uint8_t)((uint16_t)g >> 2));
    port_out8(PORT_DAC_DATA, (uint8_t)((uint16_t)b >> 2));
}
