// SPDX-License-Identifier: MIT
#include "platform/dos/real_mode.h"

RealModeRegisters interrupt_call(uint8_t vector, uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx)
{
    // SI, DI and the flags start at zero, but ES must name the program's segment.
    RealModeRegisters r = {eax, ebx, ecx, edx, 0, 0, program_segment, 0};
    real_mode_interrupt(vector, &r);
    return r;
}
