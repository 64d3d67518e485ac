// SPDX-License-Identifier: MIT
// The seam's ports, BIOS mode switch and video memory on every target that
// has the emulated adapter rather than a real one.
#include "platform/platform.h"
#include "platform/vga/adapter.h"
#include "platform/vga/bios_modes.h"

const VideoPointer video_memory(0);

uint8_t port_in8(uint16_t port)
{
    return vga_in8(port);
}

void port_out8(uint16_t port, uint8_t value)
{
    vga_out8(port, value);
}

void port_out16(uint16_t port, uint16_t value)
{
    vga_out16(port, value);
}

void bios_set_video_mode(uint8_t mode)
{
    vga_set_mode(mode);
}

uint8_t bios_get_video_mode()
{
    return vga.bios_mode;
}

void video_fill(VideoPointer dest, uint8_t value, uint32_t count)
{
    vga_cpu_fill(dest.offset(), value, count);
}
