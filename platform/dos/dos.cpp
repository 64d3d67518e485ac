// SPDX-License-Identifier: MIT
#include "platform/dos/dos.h"

#include <string.h>

uint32_t dos_segment_base()
{
    uint16_t ds;
    asm volatile("mov %%ds, %0" : "=r"(ds));
    return (uint32_t)ds << 4;
}

// int 21h with AH:AL = function, BX, CX, DX; returns AX and the carry flag.
static DosResult int21(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    uint16_t result;
    uint8_t carry;
    asm volatile("int $0x21\n\tsetc %1"
                 : "=a"(result), "=qm"(carry), "+b"(bx), "+c"(cx), "+d"(dx)
                 : "a"(ax)
                 : "memory", "cc");
    return {result, carry != 0};
}

static uint16_t offset_of(const void *p)
{
    return (uint16_t)(uint32_t)p;
}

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
    uint16_t ax = 0x4400;
    uint16_t dx = 0;
    uint8_t carry;
    asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(carry), "+d"(dx) : "b"(handle) : "memory", "cc");
    return {carry ? ax : dx, carry != 0};
}

DosResult dos_allocate(uint16_t paragraphs, uint16_t *largest)
{
    uint16_t result;
    uint8_t carry;
    uint16_t bx = paragraphs;
    asm volatile("int $0x21\n\tsetc %1" : "=a"(result), "=qm"(carry), "+b"(bx) : "a"((uint16_t)0x4800) : "memory", "cc");
    if (largest)
        *largest = bx;
    return {result, carry != 0};
}

void dos_exit(uint8_t status)
{
    asm volatile("int $0x21" : : "a"((uint16_t)(0x4C00 | status)));
    __builtin_unreachable();
}

// The environment block: NUL-ended NAME=value strings, an empty one last.
bool dos_getenv(const char *name, char *out, int size)
{
    // A .COM program's segment starts with its PSP; word 0x2C is the
    // environment's segment.
    const volatile uint8_t *word = segment_offset(0x2C);
    uint16_t env_segment = (uint16_t)(word[0] | word[1] << 8);
    const char *p = (const char *)(uintptr_t)((uint32_t)env_segment * 16 - dos_segment_base());
    size_t length = strlen(name);
    while (*p) {
        if (strncmp(p, name, length) == 0 && p[length] == '=') {
            const char *value = p + length + 1;
            int i = 0;
            for (; value[i] && i < size - 1; ++i)
                out[i] = value[i];
            out[i] = '\0';
            return true;
        }
        p += strlen(p) + 1;
    }
    return false;
}
