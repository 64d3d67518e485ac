// SPDX-License-Identifier: MIT
#include "platform/vga/adapter.h"

#include "platform/vga/bios_modes.h"
#include "platform/vga/port_handlers.h"

// Holds the one emulated adapter and passes each port access on to the port handlers, showing it
// to the trace hook on the way.
Vga vga;

void vga_power_on()
{
    vga.seq.index = 0;
    vga.crtc.index = 0;
    vga.gfx.index = 0;
    vga.attr.index = 0;
    vga_set_mode(VIDEO_MODE_TEXT_80X25);
}

static void trace(bool is_write, int width, uint16_t port, uint16_t value)
{
    if (vga.on_port_access)
        vga.on_port_access({is_write, width, port, value});
}

uint8_t vga_in8(uint16_t port)
{
    uint8_t value = vga_port_read(port);
    trace(false, 8, port, value);
    return value;
}

void vga_out8(uint16_t port, uint8_t value)
{
    // The hook sees a write before it takes effect, but a read only afterwards, once its value is
    // known.
    trace(true, 8, port, value);
    vga_port_write(port, value);
}

void vga_out16(uint16_t port, uint16_t value)
{
    trace(true, 16, port, value);
    vga_port_write(port, (uint8_t)value);
    vga_port_write((uint16_t)(port + 1), (uint8_t)(value >> 8));
}
