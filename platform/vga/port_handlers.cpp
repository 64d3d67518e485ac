// SPDX-License-Identifier: MIT
// Port handlers of the emulated adapter, one small switch per port.
#include "platform/vga/port_handlers.h"

#include "platform/vga/adapter.h"

// Decodes byte accesses by port number and applies them to the registers held in the global vga.
// Sequencer, graphics and CRTC data go to whichever register the last index write chose, so the
// index has to be set first. The attribute and DAC ports also keep state between accesses, a
// flip-flop and a colour step, so some reads change the adapter too.
template <int N>
static uint8_t read_indexed(const uint8_t (&regs)[N], uint8_t index)
{
    return index < N ? regs[index] : 0;  // unknown indexes read 0
}

template <int N>
static void write_indexed(uint8_t (&regs)[N], uint8_t index, uint8_t value)
{
    // The index ports of the sequencer, graphics controller and CRTC store any byte, so an index
    // past the last register can get this far; its write is dropped.
    if (index < N)
        regs[index] = value;
}

static void write_crtc(uint8_t value)
{
    VgaCrtc &c = vga.crtc;
    bool locked = c.regs[CRTC_VERTICAL_RETRACE_END] & CRTC_PROTECT;
    // The lock covers CR00 to CR07 except bit 4 of CR07: with 0x1F held there, writing 0x00 leaves
    // 0x0F. CR11 stays writable, which is how the lock is lifted.
    if (locked && c.index <= CRTC_OVERFLOW) {
        if (c.index == CRTC_OVERFLOW)
            c.regs[CRTC_OVERFLOW] = (uint8_t)((c.regs[CRTC_OVERFLOW] & ~CRTC_OVERFLOW_LINE_COMPARE_8) |
                                              (value & CRTC_OVERFLOW_LINE_COMPARE_8));
        return;
    }
    write_indexed(c.regs, c.index, value);
}

static void write_attribute(uint8_t value)
{
    VgaAttribute &a = vga.attr;
    // Index and data share one port and take turns; a read of input status 1 makes the next byte
    // an index again.
    if (!a.expecting_data) {
        a.index = value & ATTR_INDEX;
        // An index byte without bit 5 blanks the picture: 0x30 selects register 0x10 and keeps it
        // showing, 0x10 does not.
        a.palette_source = value & ATTRIBUTE_PALETTE_SOURCE;
    } else {
        write_indexed(a.regs, a.index, value);
    }
    a.expecting_data = !a.expecting_data;
}

// Either index restarts the red, green, blue step.
static void set_dac_index(uint8_t *index, uint8_t value, bool reading)
{
    *index = value;
    vga.dac.step = 0;
    vga.dac.reading = reading;
}

static void write_dac_data(uint8_t value)
{
    VgaDac &d = vga.dac;
    d.entries[d.write_index][d.step] = value & DAC_VALUE;
    // After blue the index moves on, so a run of entries needs its index set once; as a uint8_t it
    // wraps from 255 to 0.
    if (++d.step == DAC_COMPONENTS) {
        d.step = 0;
        ++d.write_index;
    }
}

static uint8_t read_dac_data()
{
    // Reads share the colour step with writes but advance an index of their own.
    VgaDac &d = vga.dac;
    uint8_t value = d.entries[d.read_index][d.step];
    if (++d.step == DAC_COMPONENTS) {
        d.step = 0;
        ++d.read_index;
    }
    return value;
}

void vga_port_write(uint16_t port, uint8_t value)
{
    switch (port) {
    case PORT_ATTRIBUTE: write_attribute(value); break;
    case PORT_MISC_WRITE: vga.misc.output = value; break;
    case PORT_SEQUENCER: vga.seq.index = value; break;
    case PORT_SEQUENCER_DATA: write_indexed(vga.seq.regs, vga.seq.index, value); break;
    case PORT_DAC_MASK: vga.dac.pel_mask = value; break;
    case PORT_DAC_READ_INDEX: set_dac_index(&vga.dac.read_index, value, true); break;
    case PORT_DAC_WRITE_INDEX: set_dac_index(&vga.dac.write_index, value, false); break;
    case PORT_DAC_DATA: write_dac_data(value); break;
    case PORT_GRAPHICS: vga.gfx.index = value; break;
    case PORT_GRAPHICS_DATA: write_indexed(vga.gfx.regs, vga.gfx.index, value); break;
    case PORT_CRTC: vga.crtc.index = value; break;
    case PORT_CRTC_DATA: write_crtc(value); break;
    default: break;  // 0x3C1 and unknown ports are not written
    }
}

uint8_t vga_port_read(uint16_t port)
{
    switch (port) {
    case PORT_ATTRIBUTE:
        return (uint8_t)(vga.attr.index | (vga.attr.palette_source ? ATTRIBUTE_PALETTE_SOURCE : 0));
    case PORT_ATTRIBUTE_READ: return read_indexed(vga.attr.regs, vga.attr.index);
    case PORT_SEQUENCER: return vga.seq.index;
    case PORT_SEQUENCER_DATA: return read_indexed(vga.seq.regs, vga.seq.index);
    case PORT_DAC_MASK: return vga.dac.pel_mask;
    case PORT_DAC_READ_INDEX: return vga.dac.reading ? DAC_STATE_READING : 0;
    case PORT_DAC_WRITE_INDEX: return vga.dac.write_index;
    case PORT_DAC_DATA: return read_dac_data();
    case PORT_MISC_READ: return vga.misc.output;
    case PORT_GRAPHICS: return vga.gfx.index;
    case PORT_GRAPHICS_DATA: return read_indexed(vga.gfx.regs, vga.gfx.index);
    case PORT_CRTC: return vga.crtc.index;
    case PORT_CRTC_DATA: return read_indexed(vga.crtc.regs, vga.crtc.index);
    case PORT_INPUT_STATUS_1:
        // The retrace bits change on every read, so that retrace waits end.
        vga.attr.expecting_data = false;
        vga.status_toggle ^= STATUS_RETRACE_BITS;
        return vga.status_toggle;
    default: return 0xFF;
    }
}
