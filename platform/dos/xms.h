// SPDX-License-Identifier: MIT
// Extended memory (above 1 MiB) through the XMS driver: HIMEM.SYS on a PC,
// DOSBox's own in DOSBox. In flat real mode a block locked at a linear
// address is plain memory to the program; a VCPI client maps it first.
#pragma once

#include <stdint.h>

struct XmsBlock {
    uint32_t linear;  // where the locked block starts
    uint32_t size;    // bytes
};

// Allocates and locks the largest free extended block (at most what a
// VCPI client maps), with the A20 line enabled; false when there is no
// driver or no free extended memory.
bool xms_take_largest(XmsBlock *block);

// Gives the block back to the driver and disables A20 again; does nothing
// when no block is held. Called on every way out, Ctrl+Break among them,
// so that the next program finds the memory free.
extern "C" void xms_release();
