// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "display/vga_driver.h"
#include "platform/platform.h"
#include "platform/vga/adapter.h"
#include "platform/vga/bios_modes.h"
#include "platform/vga/cpu_writes.h"
#include "platform/vga/scanout.h"

namespace {

class VgaEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override { vga_power_on(); }

    static const uint8_t *pixel(const ScanoutPicture &p, int x, int y)
    {
        return &p.rgb[3 * ((size_t)y * p.width + x)];
    }
};

TEST_F(VgaEmulatorTest, TextModeAtPowerOn)
{
    int width, height;
    scanout_size(&width, &height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 400);
    ScanoutPicture picture;
    vga_scanout(&picture);
    for (uint8_t v : picture.rgb)
        ASSERT_EQ(v, 0);  // text is not drawn
}

TEST_F(VgaEmulatorTest, Mode13hGeometryAndLayout)
{
    bios_set_video_mode(0x13);
    set_dac_entry(9, 252, 128, 4);  // 63, 32, 1
    *(video_memory + 9 * 320 + 5) = 9;
    ScanoutPicture picture;
    vga_scanout(&picture);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    const uint8_t *p = pixel(picture, 5, 9);
    EXPECT_EQ(p[0], 255);  // (63 << 2) | (63 >> 4)
    EXPECT_EQ(p[1], 130);  // (32 << 2) | (32 >> 4)
    EXPECT_EQ(p[2], 4);
    EXPECT_EQ(pixel(picture, 6, 9)[0], 0);
    // Chain-4: address A is plane A & 3 at offset A & ~3.
    EXPECT_EQ(vga.planes[(9 * 320 + 5) & 3][(9 * 320 + 5) & ~3], 9);
}

TEST_F(VgaEmulatorTest, PlanarGeometryAndLayout)
{
    set_video_mode(320, 240, 8);
    set_dac_entry(200, 0, 252, 0);
    set_plane_mask(1 << 1);
    *(video_memory + 721) = 200;  // pixel (5, 9) is byte 721 of plane 1
    ScanoutPicture picture;
    vga_scanout(&picture);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);
    EXPECT_EQ(vga.planes[1][721], 200);
    EXPECT_EQ(vga.planes[0][721], 0);
    EXPECT_EQ(pixel(picture, 5, 9)[1], 255);
    EXPECT_EQ(pixel(picture, 4, 9)[1], 0);
    EXPECT_EQ(pixel(picture, 9, 9)[1], 0);
}

TEST_F(VgaEmulatorTest, PlanarNeedsTheCrtcUnlocked)
{
    // Without lifting the protection the vertical registers keep mode 0x13's
    // values; with it, the display end gives 480 lines, 240 rows.
    bios_set_video_mode(0x13);
    port_out16(0x3D4, 0x3E07);
    EXPECT_EQ(vga.crtc.regs[0x07], 0x1F);
    port_out16(0x3D4, 0x0D06);
    EXPECT_EQ(vga.crtc.regs[0x06], 0xBF);
    port_out16(0x3D4, 0x0E11);
    port_out16(0x3D4, 0x0D06);
    EXPECT_EQ(vga.crtc.regs[0x06], 0x0D);
}

TEST_F(VgaEmulatorTest, LineCompareBitPassesTheProtection)
{
    bios_set_video_mode(0x13);
    port_out16(0x3D4, 0x0007);  // locked: only bit 4 changes
    EXPECT_EQ(vga.crtc.regs[0x07], 0x0F);
}

TEST_F(VgaEmulatorTest, BlackWhilePaletteSourceIsClear)
{
    bios_set_video_mode(0x13);
    set_dac_entry(1, 252, 252, 252);
    for (int a = 0; a < 64000; ++a)
        *(video_memory + (uint32_t)a) = 1;
    port_in8(0x3DA);
    port_out8(0x3C0, 0x00);  // index write with bit 5 clear
    ScanoutPicture picture;
    vga_scanout(&picture);
    EXPECT_EQ(pixel(picture, 100, 100)[0], 0);
    port_in8(0x3DA);
    port_out8(0x3C0, 0x20);
    vga_scanout(&picture);
    EXPECT_EQ(pixel(picture, 100, 100)[0], 255);
}

TEST_F(VgaEmulatorTest, AttributeFlipFlop)
{
    port_in8(0x3DA);
    port_out8(0x3C0, 0x02);  // index
    port_out8(0x3C0, 0x2B);  // data
    port_out8(0x3C1, 0x77);  // not a write port
    port_out8(0x3C0, 0x22);  // index again, palette source on
    EXPECT_EQ(port_in8(0x3C1), 0x2B);
    EXPECT_EQ(vga.attr.regs[2], 0x2B);
    // A read of 0x3DA puts the next write back to index state.
    port_out8(0x3C0, 0x05);
    port_in8(0x3DA);
    port_out8(0x3C0, 0x03);
    EXPECT_EQ(vga.attr.regs[2], 0x05);
    EXPECT_EQ(vga.attr.index, 3);
    EXPECT_EQ(port_in8(0x3C1), 0x03);  // mode 3's AR03
}

TEST_F(VgaEmulatorTest, DacRoundTrip)
{
    port_out8(0x3C8, 0);
    for (int i = 0; i < 256 * 3; ++i)
        port_out8(0x3C9, (uint8_t)(i * 7));
    port_out8(0x3C7, 0);
    EXPECT_EQ(port_in8(0x3C7), 0x03);
    for (int i = 0; i < 256 * 3; ++i)
        ASSERT_EQ(port_in8(0x3C9), (uint8_t)(i * 7) & 0x3F) << i;
    // The index wraps from 0xFF to 0.
    port_out8(0x3C8, 0xFF);
    for (int i = 0; i < 6; ++i)
        port_out8(0x3C9, 0x11);
    EXPECT_EQ(vga.dac.entries[0][2], 0x11);
    EXPECT_EQ(port_in8(0x3C8), 1);
}

// Each register file through its index and data ports: its last register
// reads back what was written, and the first index past it reads 0, not a
// neighbour's register.
TEST_F(VgaEmulatorTest, TheIndexPastEachRegisterFileReadsZero)
{
    struct RegisterFile {
        const char *name;
        uint16_t index_port, data_port;
        uint8_t count;
    };
    const RegisterFile files[] = {
        {"sequencer", 0x3C4, 0x3C5, SEQUENCER_REGISTERS},
        {"graphics", 0x3CE, 0x3CF, GRAPHICS_REGISTERS},
        {"crtc", 0x3D4, 0x3D5, CRTC_REGISTERS},
    };
    port_out16(0x3D4, 0x0E11);  // CR00-07 unlocked: every CRTC write lands
    for (const RegisterFile &f : files) {
        SCOPED_TRACE(f.name);
        for (uint8_t i = 0; i < f.count + 2; ++i) {
            port_out8(f.index_port, i);
            port_out8(f.data_port, (uint8_t)(0xA0 + i));
        }
        port_out8(f.index_port, (uint8_t)(f.count - 1));
        EXPECT_EQ(port_in8(f.data_port), (uint8_t)(0xA0 + f.count - 1));
        port_out8(f.index_port, f.count);
        EXPECT_EQ(port_in8(f.data_port), 0);
    }
    // The attribute controller: index and data through one port.
    for (uint8_t i = 0; i < ATTRIBUTE_REGISTERS + 2; ++i) {
        port_in8(0x3DA);
        port_out8(0x3C0, i);
        port_out8(0x3C0, (uint8_t)(0x10 + i));
    }
    port_in8(0x3DA);
    port_out8(0x3C0, (uint8_t)(ATTRIBUTE_REGISTERS - 1));
    EXPECT_EQ(port_in8(0x3C1), (uint8_t)(0x10 + ATTRIBUTE_REGISTERS - 1));
    port_in8(0x3DA);
    port_out8(0x3C0, ATTRIBUTE_REGISTERS);
    EXPECT_EQ(port_in8(0x3C1), 0);
}

// The PEL mask is ANDed with each pixel's byte before the DAC looks it up.
TEST_F(VgaEmulatorTest, ThePelMaskSelectsTheDacEntry)
{
    bios_set_video_mode(0x13);
    const uint8_t pixel_byte = 0xB7;
    set_dac_entry(pixel_byte, 252, 0, 0);
    set_dac_entry(0x07, 0, 252, 0);
    set_dac_entry(0x30, 0, 0, 252);
    video_memory[0] = pixel_byte;
    const struct {
        uint8_t mask;
        uint8_t red, green, blue;
    } cases[] = {{0xFF, 255, 0, 0}, {0x0F, 0, 255, 0}, {0x30, 0, 0, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE((int)c.mask);
        port_out8(0x3C6, c.mask);
        EXPECT_EQ(port_in8(0x3C6), c.mask);
        ScanoutPicture picture;
        vga_scanout(&picture);
        EXPECT_EQ(pixel(picture, 0, 0)[0], c.red);
        EXPECT_EQ(pixel(picture, 0, 0)[1], c.green);
        EXPECT_EQ(pixel(picture, 0, 0)[2], c.blue);
    }
}

// Setting either DAC index starts a new red, green, blue triple, even after
// a triple left half done.
TEST_F(VgaEmulatorTest, SettingADacIndexRestartsTheTriple)
{
    port_out8(0x3C8, 5);
    port_out8(0x3C9, 0x01);  // red of entry 5 only
    port_out8(0x3C8, 10);
    for (uint8_t v : {0x21, 0x22, 0x23})
        port_out8(0x3C9, v);
    EXPECT_EQ(vga.dac.entries[10][0], 0x21);
    EXPECT_EQ(vga.dac.entries[10][2], 0x23);
    port_out8(0x3C7, 10);
    port_in8(0x3C9);  // red only
    port_out8(0x3C7, 10);
    EXPECT_EQ(port_in8(0x3C9), 0x21);
    EXPECT_EQ(port_in8(0x3C9), 0x22);
}

TEST_F(VgaEmulatorTest, WritesOutsideTheA000WindowAreLost)
{
    // Text mode maps B800: a store through A000 reaches nothing.
    *(video_memory + 10) = 0x55;
    for (int plane = 0; plane < 4; ++plane)
        EXPECT_NE(vga.planes[plane][10], 0x55);
}

// A fill is the stores it stands for, in every way the sequencer routes
// them, up to and past the window's end, and with the window elsewhere.
TEST_F(VgaEmulatorTest, AFillStoresWhatItsStoresWould)
{
    struct Routing {
        uint8_t memory_mode;
        uint8_t map_mask;
        uint8_t memory_map;
    };
    const uint8_t A000_64K = 0x04, B800 = 0x0C;
    const Routing routings[] = {{SEQ_MEMORY_NO_ODD_EVEN, 0x0F, A000_64K}, {SEQ_MEMORY_NO_ODD_EVEN, 0x05, A000_64K},
                                {SEQ_MEMORY_NO_ODD_EVEN, 0x00, A000_64K}, {SEQ_MEMORY_NO_ODD_EVEN | SEQ_MEMORY_CHAIN_4, 0x0F, A000_64K},
                                {0x00, 0x0F, A000_64K}, {SEQ_MEMORY_NO_ODD_EVEN, 0x0F, B800}};
    const uint32_t spans[][2] = {{0, 65536}, {100, 3}, {65530, 20}, {70000, 5}};
    for (const Routing &r : routings) {
        for (const auto &span : spans) {
            std::vector<uint8_t> stored(sizeof vga.planes);
            for (int pass = 0; pass < 2; ++pass) {
                vga_set_mode(VIDEO_MODE_13H);
                for (int plane = 0; plane < VGA_PLANES; ++plane)
                    memset(vga.planes[plane], 0x11 * (plane + 1), VGA_PLANE_SIZE);
                vga.seq.regs[SEQ_MEMORY_MODE] = r.memory_mode;
                vga.seq.regs[SEQ_MAP_MASK] = r.map_mask;
                vga.gfx.regs[GFX_MISC] = (uint8_t)((vga.gfx.regs[GFX_MISC] & ~GFX_MISC_MEMORY_MAP) | r.memory_map);
                if (pass == 0) {
                    for (uint32_t i = 0; i < span[1]; ++i)
                        *(video_memory + span[0] + i) = 0xA5;
                    memcpy(stored.data(), vga.planes, stored.size());
                } else {
                    video_fill(video_memory + span[0], 0xA5, span[1]);
                    EXPECT_EQ(memcmp(stored.data(), vga.planes, stored.size()), 0)
                        << "memory mode " << (int)r.memory_mode << ", mask " << (int)r.map_mask << ", map "
                        << (int)r.memory_map << ", from " << span[0] << ", " << span[1] << " bytes";
                }
            }
        }
    }
}

// A watcher of the stores (the page's display) is called after every
// `every` of them, wherever they land, and a null one stops it.
int stores_watched = 0;

void watch() { ++stores_watched; }

TEST_F(VgaEmulatorTest, StoresAreWatchedEveryNth)
{
    bios_set_video_mode(0x13);
    stores_watched = 0;
    vga_watch_stores(watch, 32);
    for (uint32_t i = 0; i < 100; ++i)
        vga_cpu_write(i * 7, (uint8_t)i);
    EXPECT_EQ(stores_watched, 3);
    vga_watch_stores(nullptr, 32);
    for (uint32_t i = 0; i < 100; ++i)
        vga_cpu_write(i, 1);
    EXPECT_EQ(stores_watched, 3);
    EXPECT_EQ(vga.planes[0x13 & 3][0x13 & ~3], 1);
}

}  // namespace
