// SPDX-License-Identifier: MIT
#include "platform/dos/break_handler.h"

#include <stdint.h>

#include "platform/dos/real_mode.h"

// DOS calls it on the program's stack, with its segments as they were:
// it ends with a far return with the carry set, which ends the program.
asm(".pushsection .text.break_handler, \"ax\"\n"
    "break_handler:\n"
    "    pushal\n"
    "    pushw %ds\n"
    "    pushw %es\n"
    "    movw %cs, %ax\n"  // a .COM program: one segment for everything
    "    movw %ax, %ds\n"
    "    movw %ax, %es\n"
    "    calll console_hold_release\n"
    "    calll xms_release\n"
    "    calll vcpi_release\n"
    "    popw %es\n"
    "    popw %ds\n"
    "    popal\n"
    "    stc\n"
    "    lretw\n"
    ".popsection");

extern "C" char break_handler[];

namespace {

const uint8_t DOS_INTERRUPT = 0x21;
const uint8_t DOS_SET_VECTOR = 0x25;
const uint8_t BREAK_VECTOR = 0x23;

}  // namespace

void break_handler_install()
{
    uint16_t handler = (uint16_t)(uint32_t)(uintptr_t)break_handler;
    interrupt_call(DOS_INTERRUPT, DOS_SET_VECTOR << 8 | BREAK_VECTOR, 0, 0, handler);
}
