// SPDX-License-Identifier: MIT
#include "platform/dos/xms.h"

#include "platform/dos/real_mode.h"
#include "platform/dos/vcpi.h"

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

struct XmsResult {
    uint16_t ax;
    uint16_t bx;
    uint16_t dx;
};

uint32_t driver;  // segment:offset
uint16_t held_handle;
bool held;

const uint8_t MULTIPLEX_INTERRUPT = 0x2F;

bool find_driver()
{
    if ((uint8_t)interrupt_call(MULTIPLEX_INTERRUPT, XMS_INSTALLED_CHECK).eax != XMS_PRESENT)
        return false;
    RealModeRegisters r = interrupt_call(MULTIPLEX_INTERRUPT, XMS_DRIVER_ADDRESS);
    driver = (uint32_t)r.es << 16 | (uint16_t)r.ebx;
    return true;
}

// A far call of the driver, AH = function; the driver answers in AX, BX, DX.
XmsResult call_driver(uint8_t function, uint16_t dx)
{
    RealModeRegisters r = {(uint32_t)function << 8, 0, 0, dx, 0, 0, program_segment, 0};
    real_mode_far_call(driver, &r);
    return {(uint16_t)r.eax, (uint16_t)r.ebx, (uint16_t)r.edx};
}

}  // namespace

bool xms_take_largest(XmsBlock *block)
{
    if (held || !find_driver())
        return false;
    XmsResult free_memory = call_driver(QUERY_FREE, 0);
    uint16_t kib = free_memory.ax;
    // A VCPI client maps what it takes into page tables of its own.
    if (vcpi_active() && kib > VCPI_MAPPED_LIMIT / KIB)
        kib = (uint16_t)(VCPI_MAPPED_LIMIT / KIB);
    if (kib == 0)
        return false;
    XmsResult allocated = call_driver(ALLOCATE, kib);
    if (allocated.ax != SUCCESS)
        return false;
    held_handle = allocated.dx;
    held = true;
    XmsResult locked = call_driver(LOCK, held_handle);
    if (locked.ax != SUCCESS || call_driver(LOCAL_ENABLE_A20, 0).ax != SUCCESS) {
        xms_release();
        return false;
    }
    block->linear = (uint32_t)locked.dx << 16 | locked.bx;
    block->size = (uint32_t)kib * KIB;
    if (vcpi_active()) {
        block->linear = vcpi_map_block(block->linear, block->size);
        if (!block->linear) {
            xms_release();
            return false;
        }
    }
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
