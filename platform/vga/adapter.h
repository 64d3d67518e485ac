// SPDX-License-Identifier: MIT
// The emulated VGA adapter: one record per controller, four 64 KiB planes.
// The program's register sequences alone decide what its scan-out shows.
// Nothing here knows which machine shows the picture or types the keys.
#pragma once

#include <stdint.h>

#include <functional>

#include "platform/vga_registers.h"

constexpr int VGA_PLANES = 4;
constexpr int VGA_PLANE_SIZE = 65536;

struct VgaMisc {
    uint8_t output = 0;
};

struct VgaSequencer {
    uint8_t index = 0;
    uint8_t regs[SEQUENCER_REGISTERS] = {};
};

struct VgaCrtc {
    uint8_t index = 0;
    uint8_t regs[CRTC_REGISTERS] = {};
};

struct VgaGraphics {
    uint8_t index = 0;
    uint8_t regs[GRAPHICS_REGISTERS] = {};
};

struct VgaAttribute {
    uint8_t index = 0;              // bits 4-0
    bool palette_source = false;    // index bit 5: the picture shows only while set
    bool expecting_data = false;    // the index/data flip-flop
    uint8_t regs[ATTRIBUTE_REGISTERS] = {};
};

struct VgaDac {
    uint8_t write_index = 0;
    uint8_t read_index = 0;
    uint8_t step = 0;             // red, green, blue
    bool reading = false;         // last index set was the read index
    uint8_t pel_mask = 0xFF;
    uint8_t entries[DAC_ENTRIES][DAC_COMPONENTS] = {};  // 6-bit values
};

// One access of a port, as a trace hook sees it.
struct VgaPortAccess {
    bool is_write;
    int width;  // 8 or 16
    uint16_t port;
    uint16_t value;
    bool operator==(const VgaPortAccess &) const = default;
};

struct Vga {
    VgaMisc misc;
    VgaSequencer seq;
    VgaCrtc crtc;
    VgaGraphics gfx;
    VgaAttribute attr;
    VgaDac dac;
    uint8_t status_toggle = 0;                   // input status 1 changes on every read
    uint8_t bios_mode = VIDEO_MODE_TEXT_80X25;   // the mode the BIOS last set
    uint8_t planes[VGA_PLANES][VGA_PLANE_SIZE] = {};
    std::function<void(const VgaPortAccess &)> on_port_access;  // tests trace here
};

extern Vga vga;

// Back to a VGA left in 80x25 colour text mode, as a program finds it. A
// target calls this once at start-up, before the program touches a port.
void vga_power_on();

// The port accesses a target's seam passes on, each shown to the trace
// hook. A 16-bit write is two byte writes, low byte first, as on the bus.
uint8_t vga_in8(uint16_t port);
void vga_out8(uint16_t port, uint8_t value);
void vga_out16(uint16_t port, uint16_t value);
