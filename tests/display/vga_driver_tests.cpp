// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <string.h>

#include "display/port_trace.h"
#include "display/vga_driver.h"
#include "platform/vga/adapter.h"
#include "platform/vga/scanout.h"

namespace {

// Drives the mode switch, save, planar setup and restore against the emulated adapter, and checks
// both the order of port accesses and the registers left behind. Each test starts from a fresh
// power-on in text mode; a PortTrace made after that records only what follows it. set_video_mode
// saves the state before it switches, and restore_vga_state depends on that saved state.
class VgaDriverTest : public ::testing::Test {
protected:
    void SetUp() override { vga_power_on(); }
};

struct RefusedSize {
    int16_t width, height, bits;
    const char *message;
};

TEST_F(VgaDriverTest, RefusalsTouchNoPort)
{
    // The sizes are 16 bits wide, so -25536 is what a request for 40000 turns into (40000 -
    // 65536).
    const RefusedSize cases[] = {
        {640, 480, 8, "currently only 320-wide 8bpp modes supported\n"},
        {320, 240, 16, "currently only 320-wide 8bpp modes supported\n"},
        {640, 200, 16, "currently only 320-wide 8bpp modes supported\n"},  // the first test wins
        {320, 480, 8, "currently only 200 and 240 heights supported\n"},
        {320, -25536, 8, "currently only 200 and 240 heights supported\n"},
        {-25536, 240, 8, "currently only 320-wide 8bpp modes supported\n"},
    };
    for (const RefusedSize &c : cases) {
        // A new trace for each case, so that an access is charged to the size that caused it.
        PortTrace trace;
        testing::internal::CaptureStderr();
        EXPECT_EQ(set_video_mode(c.width, c.height, c.bits), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_TRUE(trace.accesses.empty());
    }
}

TEST_F(VgaDriverTest, Mode13hIsTheBiosSwitchAlone)
{
    PortTrace trace;
    ASSERT_EQ(set_video_mode(320, 200, 8), 0);
    // 21 attribute, 9 + 5 + 25 index/data, misc, 256 DAC entries: all reads
    // and index writes of the save; nothing after it.
    size_t save_accesses = 21 * 3 + 9 * 2 + 5 * 2 + 25 * 2 + 1 + 256 * 4;
    // The sum is 63 + 18 + 10 + 50 + 1 + 1024 = 1166. Being equal to it shows that the switch to
    // mode 0x13 adds no port access of its own.
    EXPECT_EQ(trace.accesses.size(), save_accesses);
    int width, height;
    scanout_size(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
}

TEST_F(VgaDriverTest, SaveReadsEveryRegisterInOrder)
{
    PortTrace trace;
    save_vga_state();
    const std::vector<VgaPortAccess> &a = trace.accesses;
    // The value is compared with itself, so only the port, width and direction count. Reading
    // 0x3DA makes the adapter take the next write to 0x3C0 as an index, so it has to come before
    // each one.
    EXPECT_EQ(a[0], in8(0x3DA, a[0].value));
    EXPECT_EQ(a[1], out16(0x3C0, 0x0000));
    EXPECT_EQ(a[2], in8(0x3C1, 0x00));
    // Each attribute register takes three accesses: the read of 0x3DA, the index, the value.
    // Register 6 therefore has its index at 19 and its value at 20.
    EXPECT_EQ(a[3 * 6 + 1], out16(0x3C0, 0x0006));
    EXPECT_EQ(a[3 * 6 + 2], in8(0x3C1, 0x14));  // the text mode's brown
    EXPECT_EQ(a[3 * 16 + 2], in8(0x3C1, 0x0C));  // mode control
    EXPECT_EQ(vga_saved_state.misc_output, 0x67);
    // Bit 7 is set: CRTC registers 0 to 7 are write-protected in the state that is saved.
    EXPECT_EQ(vga_saved_state.crtc_regs[0x11], 0x8E);
    EXPECT_EQ(vga_saved_state.sequencer_regs[4], 0x02);
    // DAC: read index, then red, green, blue.
    size_t dac = a.size() - 256 * 4;
    // The DAC entries are the last 1024 accesses, four for each entry, so entry 7 begins 28 after
    // the first.
    EXPECT_EQ(a[dac], out8(0x3C7, 0));
    EXPECT_EQ(a[dac + 4 * 7], out8(0x3C7, 7));
    EXPECT_EQ(a[dac + 4 * 1 + 1], in8(0x3C9, 0x00));  // EGA entry 1: 00 00 2A
    EXPECT_EQ(a[dac + 4 * 1 + 3], in8(0x3C9, 0x2A));
}

TEST_F(VgaDriverTest, PlanarModeSequence)
{
    ASSERT_EQ(set_video_mode(320, 240, 8), 0);
    // Powering on again brings back the text mode registers, so that 0x11 reads 0x8E below and the
    // trace shows init_planar_320x240 alone.
    vga_power_on();
    PortTrace trace;
    init_planar_320x240();
    // In a 16-bit write the low byte is the register index and the high byte its value: 0x0604
    // puts 6 into register 4. Writing 0x0E where 0x8E was read clears bit 7 of register 0x11,
    // without which the table's values for registers 0 to 7 would be ignored.
    std::vector<VgaPortAccess> expected = {
        out16(0x3C4, 0x0604), out16(0x3C4, 0x0100), out8(0x3C2, 0xE3), out16(0x3C4, 0x0300),
        out8(0x3D4, 0x11), in8(0x3D5, 0x8E), out8(0x3D5, 0x0E),
    };
    for (uint16_t word : planar_crtc_table)
        expected.push_back(out16(0x3D4, word));
    // Map mask 0x0F opens all four planes, so that one write clears the same offset in each.
    expected.push_back(out16(0x3C4, 0x0F02));
    EXPECT_EQ(trace.accesses, expected);
    EXPECT_EQ(trace.writes_to(0x3D4).size(), 11u);  // the index 0x11, then ten table words

    // All four planes are cleared, including what mode 0x13 left.
    for (int plane = 0; plane < 4; ++plane)
        for (int offset : {0, 1, 19199, 65535})
            EXPECT_EQ(vga.planes[plane][offset], 0);
    EXPECT_EQ(vga.crtc.regs[0x06], 0x0D);  // the protection was lifted first
    EXPECT_EQ(vga.crtc.regs[0x07], 0x3E);
    // Bit 7 is set in the table's own value, so the protection is on again at the end.
    EXPECT_EQ(vga.crtc.regs[0x11], 0xAC);
}

TEST_F(VgaDriverTest, PlaneMaskAndDacEntry)
{
    PortTrace trace;
    // Only the low byte of the mask is used: 0x0104 is sent as value 4 for register 2, the word
    // 0x0402.
    set_plane_mask(0x0104);
    // Channels lose their two low bits for the DAC: 255 becomes 63, 128 becomes 32 and 3 becomes
    // 0.
    set_dac_entry(7, 255, 128, 3);
    std::vector<VgaPortAccess> expected = {out16(0x3C4, 0x0402), out8(0x3C8, 7), out8(0x3C9, 63),
                                           out8(0x3C9, 32), out8(0x3C9, 0)};
    EXPECT_EQ(trace.accesses, expected);
    EXPECT_EQ(vga.dac.entries[7][0], 63);
    EXPECT_EQ(vga.dac.entries[7][1], 32);
    EXPECT_EQ(vga.dac.entries[7][2], 0);
}

TEST_F(VgaDriverTest, RestoreBringsBackTheStateFoundAtStart)
{
    // 200 lines is the BIOS mode alone, 240 adds the planar registers; both must be undone.
    for (int16_t height : {200, 240}) {
        SCOPED_TRACE(height);
        vga_power_on();
        // Registers and DAC entries are kept for comparison, but not the planes, whose contents
        // restore_vga_state is not asked to bring back.
        Vga before;
        memcpy(&before.misc, &vga.misc, sizeof vga.misc);
        before.seq = vga.seq;
        before.crtc = vga.crtc;
        before.gfx = vga.gfx;
        before.attr = vga.attr;
        memcpy(before.dac.entries, vga.dac.entries, sizeof before.dac.entries);

        ASSERT_EQ(set_video_mode(320, height, 8), 0);
        // Changes a DAC entry after the save, so that the comparison below also covers colours set
        // while the mode was in use.
        set_dac_entry(3, 200, 100, 50);
        PortTrace trace;
        restore_vga_state();

        EXPECT_EQ(vga.misc.output, before.misc.output);
        EXPECT_EQ(0, memcmp(vga.seq.regs, before.seq.regs, sizeof vga.seq.regs));
        EXPECT_EQ(0, memcmp(vga.crtc.regs, before.crtc.regs, sizeof vga.crtc.regs));
        EXPECT_EQ(0, memcmp(vga.gfx.regs, before.gfx.regs, sizeof vga.gfx.regs));
        EXPECT_EQ(0, memcmp(vga.attr.regs, before.attr.regs, sizeof vga.attr.regs));
        EXPECT_EQ(0, memcmp(vga.dac.entries, before.dac.entries, sizeof vga.dac.entries));
        EXPECT_TRUE(vga.attr.palette_source);
        auto attribute_writes = trace.writes_to(0x3C0);
        ASSERT_FALSE(attribute_writes.empty());
        // Bit 5 of the attribute index turns the display back on. It has to be the last write,
        // since selecting a register without that bit blanks the screen.
        EXPECT_EQ(attribute_writes.back(), out8(0x3C0, 0x20));

        // Then the text mode found at start, through the BIOS: the same
        // registers, and a text page of blanks instead of pixel bytes.
        restore_text_screen();
        EXPECT_EQ(vga.bios_mode, 0x03);
        EXPECT_EQ(0, memcmp(vga.crtc.regs, before.crtc.regs, sizeof vga.crtc.regs));
        EXPECT_EQ(0, memcmp(vga.dac.entries, before.dac.entries, sizeof vga.dac.entries));
        // In text mode plane 0 holds the characters and plane 1 their attributes: a space, light
        // grey on black.
        EXPECT_EQ(vga.planes[0][0], 0x20);
        EXPECT_EQ(vga.planes[1][0], 0x07);
    }
}

}  // namespace
