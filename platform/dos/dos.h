// SPDX-License-Identifier: MIT
// Thin wrappers of the DOS (int 21h) and BIOS services the runtime needs.
// Every buffer handed to DOS must lie in the program's own 64 KiB segment.
// All of them go through the gate of real_mode.h.
#pragma once

#include <stdint.h>

// A pointer to offset `offset` of the program's segment (the PSP is at 0),
// hidden from the optimiser, which takes small constant addresses for null.
inline const volatile uint8_t *segment_offset(uintptr_t offset)
{
    asm("" : "+r"(offset));
    return (const volatile uint8_t *)offset;
}

// Linear address of the program's segment (its real-mode segment << 4).
uint32_t dos_segment_base();

// Result of a DOS call: the value in AX, or the DOS error code when the
// carry flag was set.
struct DosResult {
    uint16_t value;
    bool failed;
};

DosResult dos_open(const char *name, uint8_t mode);
DosResult dos_create(const char *name);
DosResult dos_read(uint16_t handle, void *buffer, uint16_t count);
DosResult dos_write(uint16_t handle, const void *buffer, uint16_t count);
DosResult dos_close(uint16_t handle);
// IOCTL: the device information word of a handle (bit 7: a device; bit 1:
// the console's output).
DosResult dos_device_info(uint16_t handle);
// Paragraphs: a block of `paragraphs` 16-byte units; value is its segment,
// or (failed) the largest block there is in `largest`.
DosResult dos_allocate(uint16_t paragraphs, uint16_t *largest);
[[noreturn]] void dos_exit(uint8_t status);

// The text mode found at start, set again through the BIOS (mode 3 when
// it was not known): for a way out that cannot restore the VGA in full.
void dos_text_mode_back();

// The value of a DOS environment variable, copied into `out`; false when
// it is not set.
bool dos_getenv(const char *name, char *out, int size);
