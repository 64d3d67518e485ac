// SPDX-License-Identifier: MIT
#include "platform/dos/dos.h"

#include <string.h>

#include "platform/dos/real_mode.h"

// Turns C calls into int 21h requests and reads each answer from the registers that interrupt_call
// returns: AX and the carry flag, or DX or BX where DOS puts the result there. Names and buffers
// go as 16-bit offsets, so they must lie in the program's own segment. The segment base links the
// two kinds of address: a linear address minus the base is a pointer the program can use.
uint32_t dos_segment_base()
{
    return (uint32_t)program_segment << 4;
}

namespace {

const uint8_t DOS_INTERRUPT = 0x21;

// int 21h with AX = function, BX, CX, DX; returns AX and the carry flag.
DosResult int21(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    RealModeRegisters r = interrupt_call(DOS_INTERRUPT, ax, bx, cx, dx);
    return {(uint16_t)r.eax, (r.flags & CARRY_FLAG) != 0};
}

uint16_t offset_of(const void *p)
{
    // Only the low 16 bits are kept, so a pointer past the first 64 KiB would reach DOS as a
    // different address.
    return (uint16_t)(uint32_t)p;
}

}  // namespace

DosResult dos_open(const char *name, uint8_t mode)
{
    return int21((uint16_t)(0x3D00 | mode), 0, 0, offset_of(name));
}

DosResult dos_create(const char *name)
{
    return int21(0x3C00, 0, 0, offset_of(name));
}

DosResult dos_read(uint16_t handle, void *buffer, uint16_t count)
{
    return int21(0x3F00, handle, count, offset_of(buffer));
}

DosResult dos_write(uint16_t handle, const void *buffer, uint16_t count)
{
    return int21(0x4000, handle, count, offset_of(buffer));
}

DosResult dos_close(uint16_t handle)
{
    return int21(0x3E00, handle, 0, 0);
}

DosResult dos_device_info(uint16_t handle)
{
    RealModeRegisters r = interrupt_call(DOS_INTERRUPT, 0x4400, handle);
    bool failed = (r.flags & CARRY_FLAG) != 0;
    // DOS returns the device word in DX; AX matters only when the carry is set, as the error code.
    return {(uint16_t)(failed ? r.eax : r.edx), failed};
}

DosResult dos_allocate(uint16_t paragraphs, uint16_t *largest)
{
    RealModeRegisters r = interrupt_call(DOS_INTERRUPT, 0x4800, paragraphs);
    if (largest)
        *largest = (uint16_t)r.ebx;
    return {(uint16_t)r.eax, (r.flags & CARRY_FLAG) != 0};
}

void dos_exit(uint8_t status)
{
    interrupt_call(DOS_INTERRUPT, (uint16_t)(0x4C00 | status));
    __builtin_unreachable();
}

// The environment block: NUL-ended NAME=value strings, an empty one last.
bool dos_getenv(const char *name, char *out, int size)
{
    // A .COM program's segment starts with its PSP; word 0x2C is the
    // environment's segment.
    const volatile uint8_t *word = segment_offset(0x2C);
    uint16_t env_segment = (uint16_t)(word[0] | word[1] << 8);
    // The difference may wrap below zero and still work, since adding the base wraps it back:
    // environment segment 0x0800 under program segment 0x1000 gives 0x8000 - 0x10000 = 0xFFFF8000.
    const char *p = (const char *)(uintptr_t)((uint32_t)env_segment * 16 - dos_segment_base());
    size_t length = strlen(name);
    while (*p) {
        // The test for '=' keeps a name from matching a longer one that begins with it.
        if (strncmp(p, name, length) == 0 && p[length] == '=') {
            const char *value = p + length + 1;
            int i = 0;
            // A value too long for out is cut to size - 1 characters and still counts as found.
            for (; value[i] && i < size - 1; ++i)
                out[i] = value[i];
            out[i] = '\0';
            return true;
        }
        p += strlen(p) + 1;
    }
    return false;
}
