// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "base/pixel_format.h"

namespace {

// Checks float channels against a table of expected bytes and both packed encodings, then unpacks
// and repacks every 16-bit word to show that no bit is lost.
struct ConversionCase {
    float r, g, b;
    Rgb8 bytes;
    uint16_t word;
    uint8_t byte332;
};

TEST(PixelFormatTest, ConversionTable)
{
    const float nan = __builtin_nanf("");
    const float inf = __builtin_inff();
    const ConversionCase cases[] = {
        {0, 0, 0, {0, 0, 0}, 0x0000, 0x00},
        {1, 1, 1, {255, 255, 255}, 0xFFFF, 0xFF},
        {1, 0.5f, 0.25f, {255, 127, 63}, 0xFBE7, 0xEC},
        {0.05f, 0.05f, 0.05f, {12, 12, 12}, 0x0861, 0x00},
        {2.0f, 0, 0.999f, {255, 0, 254}, 0xF81F, 0xE3},
        {0.99999994f, 0, 0, {254, 0, 0}, 0xF800, 0xE0},
        {300, 0, 0, {255, 0, 0}, 0xF800, 0xE0},
        // Negative and NaN channels are black; infinity saturates.
        {-0.5f, -300, -0.001f, {0, 0, 0}, 0x0000, 0x00},
        {nan, inf, -inf, {0, 255, 0}, 0x07E0, 0x1C},
    };
    for (const ConversionCase &c : cases) {
        // The table expects truncation, not rounding: 0.5 * 255 is 127.5 and must give 127.
        Rgb8 bytes = {channel_to_byte(c.r), channel_to_byte(c.g), channel_to_byte(c.b)};
        EXPECT_EQ(bytes.r, c.bytes.r);
        EXPECT_EQ(bytes.g, c.bytes.g);
        EXPECT_EQ(bytes.b, c.bytes.b);
        // Low bits are dropped: 255, 127, 63 become 31, 31, 7, packed as 0xFBE7.
        EXPECT_EQ(pack_rgb565(bytes), c.word);
        EXPECT_EQ(pack_rgb332(bytes), c.byte332);
    }
}

TEST(PixelFormatTest, Rgb565RoundTripKeepsTheTopBits)
{
    // An int, because a uint16_t would wrap to 0 and never reach 65536.
    for (int v = 0; v < 65536; ++v) {
        Rgb8 c = unpack_rgb565((uint16_t)v);
        ASSERT_EQ(pack_rgb565(c), v);
        // Five bits of red fill the byte's top, leaving three zeros; green's six leave two.
        ASSERT_EQ(c.r & 7, 0);
        ASSERT_EQ(c.g & 3, 0);
        ASSERT_EQ(c.b & 7, 0);
    }
}

}  // namespace
