// CPU stores into the A000 window, routed to the planes by the sequencer's
// memory mode and map mask.
#pragma once

#include <stdint.h>

void vga_cpu_write(uint32_t address, uint8_t value);
