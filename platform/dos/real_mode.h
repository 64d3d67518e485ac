// SPDX-License-Identifier: MIT
// The one way to DOS, the BIOS and the drivers: every software interrupt
// and far call goes through real_mode_interrupt or real_mode_far_call. On
// plain DOS (flat real mode) that is the instruction itself; under a memory
// manager the program runs in protected mode as a VCPI client, and each
// call is a trip to virtual 8086 mode and back (real_mode_gate.S).
#ifndef LUMO16_REAL_MODE_H
#define LUMO16_REAL_MODE_H

// Where RealModeRegisters keeps each register, for the assembly that
// loads and stores them (real_mode_gate.S, protected_mode_interrupts.S).
#define REAL_MODE_EAX 0
#define REAL_MODE_EBX 4
#define REAL_MODE_ECX 8
#define REAL_MODE_EDX 12
#define REAL_MODE_ESI 16
#define REAL_MODE_EDI 20
#define REAL_MODE_ES 24
#define REAL_MODE_FLAGS 26
#define REAL_MODE_SIZE 28

#ifndef __ASSEMBLER__
#include <stddef.h>
#include <stdint.h>

// The registers a call is made with and returns. DS is always the
// program's segment; so is ES unless set.
struct RealModeRegisters {
    uint32_t eax, ebx, ecx, edx, esi, edi;
    uint16_t es;
    uint16_t flags;  // after the call
};
static_assert(offsetof(RealModeRegisters, edi) == REAL_MODE_EDI && offsetof(RealModeRegisters, es) == REAL_MODE_ES &&
              offsetof(RealModeRegisters, flags) == REAL_MODE_FLAGS && sizeof(RealModeRegisters) == REAL_MODE_SIZE);

const uint16_t CARRY_FLAG = 0x0001;
const uint16_t ZERO_FLAG = 0x0040;

extern "C" void real_mode_interrupt(uint8_t vector, RealModeRegisters *registers);
// `address`: segment in the high word, offset in the low.
extern "C" void real_mode_far_call(uint32_t address, RealModeRegisters *registers);

// The program's segment, as DOS loaded it (CS, DS, ES and SS in real mode).
extern "C" uint16_t program_segment;

// An interrupt with EAX to EDX set (the rest zero, ES ours): what it returns.
RealModeRegisters interrupt_call(uint8_t vector, uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0);
#endif
#endif
