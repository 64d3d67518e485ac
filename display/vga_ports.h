// VGA register ports and the register indexes the driver names.
#pragma once

#include <stdint.h>

constexpr uint16_t PORT_ATTRIBUTE = 0x3C0;       // index and data, under a flip-flop
constexpr uint16_t PORT_ATTRIBUTE_READ = 0x3C1;
constexpr uint16_t PORT_MISC_WRITE = 0x3C2;
constexpr uint16_t PORT_SEQUENCER = 0x3C4;       // index; data at + 1
constexpr uint16_t PORT_SEQUENCER_DATA = 0x3C5;
constexpr uint16_t PORT_DAC_MASK = 0x3C6;
constexpr uint16_t PORT_DAC_READ_INDEX = 0x3C7;
constexpr uint16_t PORT_DAC_WRITE_INDEX = 0x3C8;
constexpr uint16_t PORT_DAC_DATA = 0x3C9;
constexpr uint16_t PORT_MISC_READ = 0x3CC;
constexpr uint16_t PORT_GRAPHICS = 0x3CE;
constexpr uint16_t PORT_GRAPHICS_DATA = 0x3CF;
constexpr uint16_t PORT_CRTC = 0x3D4;
constexpr uint16_t PORT_CRTC_DATA = 0x3D5;
constexpr uint16_t PORT_INPUT_STATUS_1 = 0x3DA;  // a read resets the attribute flip-flop

constexpr uint8_t ATTRIBUTE_REGISTERS = 21;
constexpr uint8_t GRAPHICS_REGISTERS = 9;
constexpr uint8_t SEQUENCER_REGISTERS = 5;
constexpr uint8_t CRTC_REGISTERS = 25;
constexpr int16_t DAC_ENTRIES = 256;

constexpr uint8_t SEQ_RESET = 0x00;
constexpr uint8_t SEQ_MAP_MASK = 0x02;
constexpr uint8_t SEQ_MEMORY_MODE = 0x04;
constexpr uint8_t CRTC_VERTICAL_RETRACE_END = 0x11;
constexpr uint8_t CRTC_PROTECT_BIT = 0x80;  // in CR11: locks CR00-07
constexpr uint8_t ATTRIBUTE_PALETTE_SOURCE = 0x20;

constexpr uint8_t VIDEO_MODE_13H = 0x13;
