// SPDX-License-Identifier: MIT
// The VGA's ports, register indexes and bits: hardware facts, shared by the
// display driver that programs a real or emulated adapter and by the
// emulated adapter itself. One block per controller; names follow the
// controller (SEQ_, CRTC_, GFX_, ATTR_, DAC_).
#pragma once

#include <stdint.h>

// Ports. An index port takes the register number; its data port is one up.
constexpr uint16_t PORT_ATTRIBUTE = 0x3C0;       // index and data, under a flip-flop
constexpr uint16_t PORT_ATTRIBUTE_READ = 0x3C1;  // data reads; writes are ignored
constexpr uint16_t PORT_MISC_WRITE = 0x3C2;
constexpr uint16_t PORT_SEQUENCER = 0x3C4;
constexpr uint16_t PORT_SEQUENCER_DATA = 0x3C5;
constexpr uint16_t PORT_DAC_MASK = 0x3C6;
constexpr uint16_t PORT_DAC_READ_INDEX = 0x3C7;  // reads give the DAC state
constexpr uint16_t PORT_DAC_WRITE_INDEX = 0x3C8;
constexpr uint16_t PORT_DAC_DATA = 0x3C9;
constexpr uint16_t PORT_MISC_READ = 0x3CC;
constexpr uint16_t PORT_GRAPHICS = 0x3CE;
constexpr uint16_t PORT_GRAPHICS_DATA = 0x3CF;
constexpr uint16_t PORT_CRTC = 0x3D4;
constexpr uint16_t PORT_CRTC_DATA = 0x3D5;
constexpr uint16_t PORT_INPUT_STATUS_1 = 0x3DA;  // a read resets the attribute flip-flop

// Input status 1: display disabled (bit 0) and vertical retrace (bit 3).
constexpr uint8_t STATUS_RETRACE_BITS = 0x09;

// Sequencer.
constexpr uint8_t SEQUENCER_REGISTERS = 5;
constexpr uint8_t SEQ_RESET = 0x00;
constexpr uint8_t SEQ_RESET_RUN = 0x03;  // both reset bits are active low
constexpr uint8_t SEQ_CLOCKING = 0x01;
constexpr uint8_t SEQ_CLOCKING_8_DOTS = 0x01;     // else 9-dot characters
constexpr uint8_t SEQ_CLOCKING_SCREEN_OFF = 0x20;
constexpr uint8_t SEQ_MAP_MASK = 0x02;
constexpr uint8_t SEQ_MEMORY_MODE = 0x04;
constexpr uint8_t SEQ_MEMORY_NO_ODD_EVEN = 0x04;
constexpr uint8_t SEQ_MEMORY_CHAIN_4 = 0x08;

// CRT controller.
constexpr uint8_t CRTC_REGISTERS = 25;
constexpr uint8_t CRTC_HORIZONTAL_DISPLAY_END = 0x01;  // character clocks - 1
constexpr uint8_t CRTC_OVERFLOW = 0x07;
constexpr uint8_t CRTC_OVERFLOW_DISPLAY_END_8 = 0x02;  // bit 8 of the vertical display end
constexpr uint8_t CRTC_OVERFLOW_LINE_COMPARE_8 = 0x10;  // writable despite the protection
constexpr uint8_t CRTC_OVERFLOW_DISPLAY_END_9 = 0x40;  // bit 9 of the vertical display end
constexpr uint8_t CRTC_MAX_SCAN_LINE = 0x09;
constexpr uint8_t CRTC_MAX_SCAN_LINE_COUNT = 0x1F;  // scan lines per row - 1
constexpr uint8_t CRTC_MAX_SCAN_LINE_DOUBLE = 0x80;  // every line scanned twice
constexpr uint8_t CRTC_START_HIGH = 0x0C;
constexpr uint8_t CRTC_START_LOW = 0x0D;
constexpr uint8_t CRTC_VERTICAL_RETRACE_END = 0x11;
constexpr uint8_t CRTC_PROTECT = 0x80;  // in CR11: locks CR00-07
constexpr uint8_t CRTC_VERTICAL_DISPLAY_END = 0x12;  // scan lines - 1, low 8 bits
constexpr uint8_t CRTC_OFFSET = 0x13;  // words (or doublewords) per row / 2
constexpr uint8_t CRTC_UNDERLINE = 0x14;
constexpr uint8_t CRTC_UNDERLINE_DOUBLEWORD = 0x40;
constexpr uint8_t CRTC_MODE_CONTROL = 0x17;
constexpr uint8_t CRTC_MODE_CONTROL_BYTE = 0x40;  // else word addressing

// Graphics controller.
constexpr uint8_t GRAPHICS_REGISTERS = 9;
constexpr uint8_t GFX_MODE = 0x05;
constexpr uint8_t GFX_MODE_SHIFT_256 = 0x40;
constexpr uint8_t GFX_MISC = 0x06;
constexpr uint8_t GFX_MISC_MEMORY_MAP = 0x0C;
constexpr uint8_t GFX_MEMORY_MAP_A000_128K = 0x00;
constexpr uint8_t GFX_MEMORY_MAP_A000_64K = 0x04;

// Attribute controller.
constexpr uint8_t ATTRIBUTE_REGISTERS = 21;
constexpr uint8_t ATTR_INDEX = 0x1F;  // the index bits of a byte written as index
constexpr uint8_t ATTRIBUTE_PALETTE_SOURCE = 0x20;  // the picture shows only while set
constexpr uint8_t ATTR_MODE_CONTROL = 0x10;
constexpr uint8_t ATTR_MODE_CONTROL_8_BIT = 0x40;  // one pixel per two dots

// DAC.
constexpr int16_t DAC_ENTRIES = 256;
constexpr uint8_t DAC_COMPONENTS = 3;  // red, green, blue
constexpr uint8_t DAC_VALUE = 0x3F;    // components are 6 bits
constexpr uint8_t DAC_STATE_READING = 0x03;

// BIOS video modes.
constexpr uint8_t VIDEO_MODE_TEXT_80X25 = 0x03;
constexpr uint8_t VIDEO_MODE_13H = 0x13;
