// The seam on Linux: ports and the BIOS go to the emulated adapter.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/host/console.h"
#include "platform/host/vga.h"
#include "platform/platform.h"

const VideoPointer video_memory(0);

static void trace(bool is_write, int width, uint16_t port, uint16_t value)
{
    if (vga.on_port_access)
        vga.on_port_access({is_write, width, port, value});
}

uint8_t port_in8(uint16_t port)
{
    uint8_t value = vga_port_read(port);
    trace(false, 8, port, value);
    return value;
}

void port_out8(uint16_t port, uint8_t value)
{
    // Traced before the adapter changes, whereas a read is traced afterwards because its value is
    // needed.
    trace(true, 8, port, value);
    vga_port_write(port, value);
}

void port_out16(uint16_t port, uint16_t value)
{
    trace(true, 16, port, value);
    // Low byte first, then the high byte to the next port: 0x0F02 to 0x3C4 writes 0x02 there and
    // 0x0F to 0x3C5. An index and data pair relies on this order. The trace shows one 16-bit
    // access.
    vga_port_write(port, (uint8_t)value);
    vga_port_write((uint16_t)(port + 1), (uint8_t)(value >> 8));
}

void bios_set_video_mode(uint8_t mode)
{
    vga_set_mode(mode);
}

uint8_t bios_get_video_mode()
{
    return vga.bios_mode;
}

// LUMO16_INDEX=off traces with the plain walk of the object list.
bool platform_spatial_index_enabled()
{
    const char *setting = getenv("LUMO16_INDEX");
    // Unset means enabled. Other words would too, but platform_start refuses all but on and off.
    return !setting || strcmp(setting, "off") != 0;
}

int platform_start()
{
    std::string error;
    host_console.frontend = make_frontend(getenv("LUMO16_DISPLAY"), &error);
    const char *index = getenv("LUMO16_INDEX");
    if (index && strcmp(index, "on") != 0 && strcmp(index, "off") != 0) {
        fprintf(stderr, "lumo16: LUMO16_INDEX must be on or off, not \"%s\"\n", index);
        return -1;
    }
    // With no front end the || skips console_configure, so the message from make_frontend is the
    // one printed. A bad LUMO16_INDEX is reported ahead of either failure.
    if (!host_console.frontend ||
        !console_configure(getenv("LUMO16_KEYS"), getenv("LUMO16_SCREENSHOT"), getenv("LUMO16_MARKER"), &error)) {
        fprintf(stderr, "lumo16: %s\n", error.c_str());
        return -1;
    }
    return 0;
}
