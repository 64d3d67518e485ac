// SPDX-License-Identifier: MIT
// CPU writes into the A000 window, through the sequencer's memory mode.
#include "platform/vga/cpu_writes.h"

#include "platform/vga/adapter.h"

#include <string.h>

static const uint32_t WINDOW_SIZE = 0x10000;

static void (*store_watcher)() = nullptr;
static uint32_t watch_every = 0;
static uint32_t stores_left = 0;

void vga_watch_stores(void (*watcher)(), uint32_t every)
{
    store_watcher = every ? watcher : nullptr;
    watch_every = every;
    stores_left = every;
}

static void count_store()
{
    if (--stores_left == 0) {
        stores_left = watch_every;
        store_watcher();
    }
}

static bool window_at_a000()
{
    uint8_t map = vga.gfx.regs[GFX_MISC] & GFX_MISC_MEMORY_MAP;
    return map == GFX_MEMORY_MAP_A000_128K || map == GFX_MEMORY_MAP_A000_64K;
}

// Write mode 0 with the registers both graphics modes use: the byte is
// stored unchanged in every plane that receives it.
void vga_cpu_write(uint32_t address, uint8_t value)
{
    if (store_watcher)
        count_store();
    if (address >= WINDOW_SIZE || !window_at_a000())
        return;
    uint8_t memory_mode = vga.seq.regs[SEQ_MEMORY_MODE];
    if (memory_mode & SEQ_MEMORY_CHAIN_4) {
        // Plane A & 3 at offset A & ~3: every fourth byte of each plane.
        vga.planes[address & 3][address & ~3u] = value;
        return;
    }
    if (!(memory_mode & SEQ_MEMORY_NO_ODD_EVEN)) {
        vga.planes[address & 1][address & ~1u] = value;
        return;
    }
    uint8_t map_mask = vga.seq.regs[SEQ_MAP_MASK];
    for (int plane = 0; plane < VGA_PLANES; ++plane) {
        if (map_mask & (1 << plane))
            vga.planes[plane][address] = value;
    }
}

void vga_cpu_fill(uint32_t address, uint8_t value, uint32_t count)
{
    uint8_t memory_mode = vga.seq.regs[SEQ_MEMORY_MODE];
    bool planar = !(memory_mode & SEQ_MEMORY_CHAIN_4) && (memory_mode & SEQ_MEMORY_NO_ODD_EVEN);
    if (!planar) {
        for (uint32_t i = 0; i < count; ++i)
            vga_cpu_write(address + i, value);
        return;
    }
    if (address >= WINDOW_SIZE || !window_at_a000())
        return;
    uint32_t inside = count < WINDOW_SIZE - address ? count : WINDOW_SIZE - address;
    uint8_t map_mask = vga.seq.regs[SEQ_MAP_MASK];
    for (int plane = 0; plane < VGA_PLANES; ++plane) {
        if (map_mask & (1 << plane))
            memset(&vga.planes[plane][address], value, inside);
    }
}
