// SPDX-License-Identifier: MIT
// CPU stores into the A000 window, routed to the planes by the sequencer's
// memory mode and map mask.
#pragma once

#include <stdint.h>

void vga_cpu_write(uint32_t address, uint8_t value);

// `count` writes of `value` from `address` on, as many vga_cpu_write calls
// would make them, with the registers read once.
void vga_cpu_fill(uint32_t address, uint8_t value, uint32_t count);

// A target that shows the picture while the program draws it (the web
// page, whose display runs beside the program) has `watcher` called after
// every `every` stores; a null watcher stops it.
void vga_watch_stores(void (*watcher)(), uint32_t every);
