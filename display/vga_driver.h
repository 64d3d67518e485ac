// SPDX-License-Identifier: MIT
// Everything the program does to the VGA adapter apart from pixel bytes:
// the mode switch, the saved and restored state, the plane mask, the DAC.
#pragma once

#include <stdint.h>

#include "platform/vga_registers.h"

struct VgaSavedState {
    uint8_t attribute_regs[ATTRIBUTE_REGISTERS];
    uint8_t graphics_regs[GRAPHICS_REGISTERS];
    uint8_t sequencer_regs[SEQUENCER_REGISTERS];
    uint8_t crtc_regs[CRTC_REGISTERS];
    uint8_t misc_output;
    uint8_t dac_palette[DAC_ENTRIES][DAC_COMPONENTS];  // 6-bit values as the DAC returns them
};

extern VgaSavedState vga_saved_state;

constexpr int PLANAR_CRTC_WORDS = 10;
extern const uint16_t planar_crtc_table[PLANAR_CRTC_WORDS];

// 0 after saving the state and switching; -1 after its own message, with no
// port touched.
int16_t set_video_mode(int16_t width, int16_t height, int16_t bits_per_pixel);
void save_vga_state();
void restore_vga_state();
void init_planar_320x240();
void set_plane_mask(int16_t mask);
// After restore_vga_state: the text mode found at start set again through
// the BIOS, which also brings back the font the graphics modes overwrote.
void restore_text_screen();
void set_dac_entry(int16_t index, int16_t r, int16_t g, int16_t b);
