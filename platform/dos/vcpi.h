// SPDX-License-Identifier: MIT
// Under a memory manager (EMM386, JEMM, QEMM, 386MAX: DOS in virtual 8086
// mode) the program runs as a VCPI client: protected mode of its own, with
// a 16-bit code segment and a flat data segment based at the program's
// segment, so that its 32-bit offsets mean what they mean in flat real
// mode. Extended memory is mapped into its page tables.
#pragma once

#include <stdint.h>

// From the start-up code, in virtual 8086 mode: true once the program runs
// in protected mode; false (with the refusal written) when there is no
// VCPI or no memory for the tables.
extern "C" bool vcpi_start();

// True while the program is a VCPI client.
bool vcpi_active();

// The largest extended memory mapped: its page tables live in
// conventional memory, 4 KiB for each 4 MiB.
const uint32_t VCPI_MAPPED_LIMIT = 64u << 20;

// Maps `size` bytes of physical memory from `physical` on (an XMS block)
// at the program's window of linear addresses: its linear address, or 0
// when there is no memory for the page tables.
uint32_t vcpi_map_block(uint32_t physical, uint32_t size);

// Takes up to `limit` bytes of extended memory from the VCPI server page
// by page and maps them at the window: false when it has none.
bool vcpi_take_pages(uint32_t limit, uint32_t *linear, uint32_t *size);

// Gives the server's pages back; safe on every way out, also from virtual
// 8086 mode (Ctrl+Break), and when none are held.
extern "C" void vcpi_release();
