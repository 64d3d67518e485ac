// SPDX-License-Identifier: MIT
// What the BIOS video service does for int 10h, AH = 0: the register
// tables, DAC contents and memory of the two modes the program meets,
// 80x25 colour text (0x03) and 320x200x256 (0x13).
#pragma once

#include <stdint.h>

// Every mode number but 0x13 falls back to 80x25 text.
void vga_set_mode(uint8_t mode);
