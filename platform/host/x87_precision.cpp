// SPDX-License-Identifier: MIT
#include "platform/host/x87_precision.h"

#include <stdint.h>

#if defined(__i386__) && !defined(__SSE2__)

namespace {

const uint16_t PRECISION_CONTROL = 0x0300;
const uint16_t DOUBLE_PRECISION = 0x0200;  // 53-bit significands

}  // namespace

void use_double_precision()
{
    uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    control = (uint16_t)((control & ~PRECISION_CONTROL) | DOUBLE_PRECISION);
    asm volatile("fldcw %0" : : "m"(control));
}

// Before main, so that the command line and the scene are read with it too.
static const bool precision_set_at_start = (use_double_precision(), true);

#else

void use_double_precision() {}

#endif
