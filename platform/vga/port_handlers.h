// SPDX-License-Identifier: MIT
// The adapter's port handlers: what a byte read or written at each port
// does to the registers.
#pragma once

#include <stdint.h>

uint8_t vga_port_read(uint16_t port);
void vga_port_write(uint16_t port, uint8_t value);
