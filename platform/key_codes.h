// SPDX-License-Identifier: MIT
// PC console key codes: what the BIOS keyboard service hands a DOS program,
// and what every target of the seam hands the program.
// Extended keys come as two codes, 0 and then the key's scan code.
#pragma once

#include <stdint.h>

constexpr uint8_t KEY_CODE_ESCAPE = 27;
constexpr uint8_t KEY_CODE_ENTER = 13;
constexpr uint8_t KEY_CODE_BACKSPACE = 8;
constexpr uint8_t KEY_CODE_TAB = 9;
constexpr uint8_t KEY_CODE_EXTENDED = 0;

constexpr uint8_t SCAN_F1 = 0x3B;  // F1 to F10 run on to 0x44
constexpr uint8_t SCAN_F11 = 0x85;
constexpr uint8_t SCAN_F12 = 0x86;
constexpr uint8_t SCAN_HOME = 0x47;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_PAGE_UP = 0x49;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_END = 0x4F;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_PAGE_DOWN = 0x51;
constexpr uint8_t SCAN_INSERT = 0x52;
constexpr uint8_t SCAN_DELETE = 0x53;

// The scan code of function key n (1 to 12).
inline uint8_t function_key_scan(int n)
{
    return n <= 10 ? (uint8_t)(SCAN_F1 + n - 1) : (uint8_t)(SCAN_F11 + n - 11);
}
