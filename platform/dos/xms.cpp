// SPDX-License-Identifier: MIT
#include "platform/dos/xms.h"

namespace {

const uint16_t XMS_INSTALLED_CHECK = 0x4300;  // int 2Fh: AL = 80h when there is a driver
const uint16_t XMS_DRIVER_ADDRESS = 0x4310;   // int 2Fh: ES:BX = the driver's entry
const uint8_t XMS_PRESENT = 0x80;
// Driver functions, in AH.
const uint8_t LOCAL_ENABLE_A20 = 0x05;
const uint8_t LOCAL_DISABLE_A20 = 0x06;
const uint8_t QUERY_FREE = 0x08;  // AX = largest free block in KiB
const uint8_t ALLOCATE = 0x09;    // DX = KiB; DX = handle
const uint8_t FREE = 0x0A;
const uint8_t LOCK = 0x0C;  // DX:BX = linear address
const uint8_t UNLOCK = 0x0D;
const uint16_t SUCCESS = 1;
const uint32_t KIB = 1024;
const uint8_t DOS_SET_VECTOR = 0x25;
const uint8_t BREAK_VECTOR = 0x23;  // DOS's Ctrl+C / Ctrl+Break handler

struct FarPointer {
    uint16_t offset;
    uint16_t segment;
};

struct XmsResult {
    uint16_t ax;
    uint16_t bx;
    uint16_t dx;
};

FarPointer driver;
uint16_t held_handle;
bool held;

bool find_driver()
{
    uint16_t ax = XMS_INSTALLED_CHECK;
    asm volatile("int $0x2f" : "+a"(ax) : : "memory", "cc");
    if ((ax & 0xFF) != XMS_PRESENT)
        return false;
    uint16_t segment, offset;
    asm volatile("pushw %%es\n\t"
                 "int $0x2f\n\t"
                 "movw %%es, %0\n\t"
                 "popw %%es"
                 : "=r"(segment), "=b"(offset)
                 : "a"(XMS_DRIVER_ADDRESS)
                 : "memory", "cc");
    driver = {offset, segment};
    return true;
}

// A far call of the driver, AH = function; the driver answers in AX, BX, DX.
XmsResult call_driver(uint8_t function, uint16_t dx)
{
    uint16_t ax = (uint16_t)(function << 8);
    uint16_t bx = 0;
    asm volatile("lcallw *%[entry]" : "+a"(ax), "+b"(bx), "+d"(dx) : [entry] "m"(driver) : "ecx", "memory", "cc");
    return {ax, bx, dx};
}

void install_break_handler();

}  // namespace

bool xms_take_largest(XmsBlock *block)
{
    if (held || !find_driver())
        return false;
    XmsResult free_memory = call_driver(QUERY_FREE, 0);
    uint16_t kib = free_memory.ax;
    if (kib == 0)
        return false;
    XmsResult allocated = call_driver(ALLOCATE, kib);
    if (allocated.ax != SUCCESS)
        return false;
    held_handle = allocated.dx;
    held = true;
    install_break_handler();
    XmsResult locked = call_driver(LOCK, held_handle);
    if (locked.ax != SUCCESS || call_driver(LOCAL_ENABLE_A20, 0).ax != SUCCESS) {
        xms_release();
        return false;
    }
    block->linear = (uint32_t)locked.dx << 16 | locked.bx;
    block->size = (uint32_t)kib * KIB;
    return true;
}

extern "C" void xms_release()
{
    if (!held)
        return;
    held = false;
    call_driver(LOCAL_DISABLE_A20, 0);
    call_driver(UNLOCK, held_handle);
    call_driver(FREE, held_handle);
}

// Ctrl+Break (or Ctrl+C at a DOS call) makes DOS call int 23h, whose
// default ends the program at once. Ours shows the console text held so
// far and gives the block back first, then lets DOS end the program as
// before (a far return with the carry set).
// DOS calls it on the program's stack, with its segments as they were.
asm(".pushsection .text.xms_break, \"ax\"\n"
    "xms_break_handler:\n"
    "    pushal\n"
    "    pushw %ds\n"
    "    pushw %es\n"
    "    movw %cs, %ax\n"  // a .COM program: one segment for everything
    "    movw %ax, %ds\n"
    "    movw %ax, %es\n"
    "    calll console_hold_release\n"
    "    calll xms_release\n"
    "    popw %es\n"
    "    popw %ds\n"
    "    popal\n"
    "    stc\n"
    "    lretw\n"
    ".popsection");

extern "C" char xms_break_handler[];

namespace {

void install_break_handler()
{
    uint16_t ax = (uint16_t)(DOS_SET_VECTOR << 8 | BREAK_VECTOR);
    uint16_t dx = (uint16_t)(uint32_t)(uintptr_t)xms_break_handler;
    asm volatile("int $0x21" : "+a"(ax) : "d"(dx) : "memory", "cc");
}

}  // namespace
