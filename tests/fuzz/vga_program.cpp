// SPDX-License-Identifier: MIT
// The emulated adapter under a random program: port writes and reads of
// both widths, video memory writes, BIOS mode sets and scan-outs, in any
// order and with any values. Whatever the registers hold, the scan-out must
// stay inside the planes and its own picture, and the adapter's state must
// stay one its registers can describe.
#include <string>

#include "fuzz/harness.h"
#include "platform/vga/adapter.h"
#include "platform/vga/bios_modes.h"
#include "platform/vga/cpu_writes.h"
#include "platform/vga/scanout.h"

namespace {

// The ports a program may name: 0x3B0 to 0x3DF, the VGA's range with its
// monochrome neighbours, so that unknown ports are met too.
const uint16_t FIRST_PORT = 0x3B0;
const uint8_t PORT_COUNT = 0x30;
const int MAX_RUN = 4096;  // bytes one fill writes at most
// The largest picture any register values describe: 256 character clocks
// of 9 dots, 1024 scan lines.
const int MAX_WIDTH = 256 * 9;
const int MAX_HEIGHT = 1024;
// Scan-outs a program may ask for before its end, which always has one:
// each costs as much as the rest of a program, and the registers they see
// are the end's with some writes left out, which shorter programs try too.
const int MAX_SCANOUTS = 2;

enum Operation : uint8_t {
    OUT8,
    OUT16,
    IN8,
    MEMORY_WRITE,
    MEMORY_FILL,
    SET_MODE,
    REGISTER_WRITE,  // index and data of one controller, as the driver writes them
    SCANOUT,
    OPERATIONS
};

const uint16_t INDEX_PORTS[] = {PORT_SEQUENCER, PORT_CRTC, PORT_GRAPHICS, PORT_ATTRIBUTE};

// The program's bytes, read one at a time; 0 once they run out.
struct Program {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    int scanouts = 0;
    bool done() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t word()
    {
        uint16_t low = byte();
        return (uint16_t)(low | byte() << 8);
    }
    uint16_t port() { return (uint16_t)(FIRST_PORT + byte() % PORT_COUNT); }
};

std::string check_state()
{
    if (vga.dac.step >= DAC_COMPONENTS)
        return "DAC step " + std::to_string(vga.dac.step);
    if (vga.attr.index > ATTR_INDEX)
        return "attribute index " + std::to_string(vga.attr.index);
    if (vga.bios_mode != VIDEO_MODE_13H && vga.bios_mode != VIDEO_MODE_TEXT_80X25)
        return "BIOS mode " + std::to_string(vga.bios_mode);
    return "";
}

std::string check_scanout()
{
    int width = -1;
    int height = -1;
    scanout_size(&width, &height);
    static ScanoutPicture picture;  // its buffer is kept from scan to scan
    vga_scanout(&picture);
    if (picture.width != width || picture.height != height)
        return "scan-out size differs from scanout_size";
    if (width < 0 || height < 0 || width > MAX_WIDTH || height > MAX_HEIGHT)
        return "scan-out of " + std::to_string(width) + "x" + std::to_string(height);
    if (picture.rgb.size() != (size_t)width * height * 3)
        return "scan-out buffer of the wrong size";
    return check_state();
}

void register_write(Program *program)
{
    uint16_t port = INDEX_PORTS[program->byte() % 4];
    uint8_t index = program->byte();
    uint8_t value = program->byte();
    if (port == PORT_ATTRIBUTE) {
        vga_in8(PORT_INPUT_STATUS_1);
        vga_out8(port, index);
        vga_out8(port, value);
        return;
    }
    vga_out16(port, (uint16_t)(index | value << 8));
}

void memory_fill(Program *program)
{
    uint16_t address = program->word();
    int count = 1 + program->byte() * (MAX_RUN / 256);
    uint8_t value = program->byte();
    for (int i = 0; i < count; ++i)
        vga_cpu_write((uint32_t)(address + i), (uint8_t)(value + i));
}

std::string step(Program *program)
{
    switch (program->byte() % OPERATIONS) {
    case OUT8: {
        uint16_t port = program->port();
        vga_out8(port, program->byte());
        break;
    }
    case OUT16: {
        uint16_t port = program->port();
        vga_out16(port, program->word());
        break;
    }
    case IN8: vga_in8(program->port()); break;
    case MEMORY_WRITE: {
        // Past the 64 KiB window too: such writes must be dropped.
        uint32_t address = program->word() | (uint32_t)(program->byte() & 1) << 16;
        vga_cpu_write(address, program->byte());
        break;
    }
    case MEMORY_FILL: memory_fill(program); break;
    case SET_MODE: vga_set_mode(program->byte()); break;
    case REGISTER_WRITE: register_write(program); break;
    case SCANOUT:
        if (program->scanouts++ < MAX_SCANOUTS)
            return check_scanout();
        break;
    }
    return check_state();
}

}  // namespace

std::string fuzz_vga_input(const uint8_t *data, size_t size)
{
    vga_power_on();
    vga.on_port_access = nullptr;
    Program program = {data, size};
    while (!program.done()) {
        std::string fault = step(&program);
        if (!fault.empty())
            return fault + " after byte " + std::to_string(program.at);
    }
    return check_scanout();
}
