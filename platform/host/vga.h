// The emulated VGA adapter: one record per controller, four 64 KiB planes.
// The program's register sequences alone decide what its scan-out shows.
#pragma once

#include <stdint.h>

#include <functional>

constexpr int VGA_PLANE_SIZE = 65536;

struct VgaMisc {
    uint8_t output = 0;
};

struct VgaSequencer {
    uint8_t index = 0;
    uint8_t regs[5] = {};
};

struct VgaCrtc {
    uint8_t index = 0;
    uint8_t regs[25] = {};
};

struct VgaGraphics {
    uint8_t index = 0;
    uint8_t regs[9] = {};
};

struct VgaAttribute {
    uint8_t index = 0;              // bits 4-0
    bool palette_source = false;    // index bit 5: the picture shows only while set
    bool expecting_data = false;    // the index/data flip-flop
    uint8_t regs[21] = {};
};

struct VgaDac {
    uint8_t write_index = 0;
    uint8_t read_index = 0;
    uint8_t step = 0;             // red, green, blue
    bool reading = false;         // last index set was the read index
    uint8_t pel_mask = 0xFF;
    uint8_t entries[256][3] = {};  // 6-bit values
};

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
    uint8_t status_toggle = 0;  // input status 1 changes on every read
    uint8_t bios_mode = 0x03;   // the mode the BIOS last set
    uint8_t planes[4][VGA_PLANE_SIZE] = {};
    std::function<void(const VgaPortAccess &)> on_port_access;  // tests trace here
};

extern Vga vga;

// Back to a VGA left in 80x25 colour text mode.
void vga_power_on();
void vga_set_mode(uint8_t mode);  // what the BIOS does for int 10h, AH = 0

uint8_t vga_port_read(uint16_t port);
void vga_port_write(uint16_t port, uint8_t value);
