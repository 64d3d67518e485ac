#include "trace/exact_lanes.h"

#if defined(__SSE2__)
#include <cpuid.h>
#include <stdint.h>
#endif

bool wide_lanes_supported()
{
#if defined(__SSE2__)
    // One CPUID leaf, not the compiler's survey of them all: in a virtual
    // machine each CPUID costs microseconds, at every start. AVX needs the
    // CPU to have it and the system to save its registers.
    const uint32_t XMM_AND_YMM_STATE = 6;
    unsigned eax, ebx, ecx, edx;
    __cpuid(1, eax, ebx, ecx, edx);
    if (!(ecx & bit_AVX) || !(ecx & bit_OSXSAVE))
        return false;
    uint32_t enabled, high;
    __asm__("xgetbv" : "=a"(enabled), "=d"(high) : "c"(0));
    return (enabled & XMM_AND_YMM_STATE) == XMM_AND_YMM_STATE;
#else
    return false;
#endif
}

#if defined(__SSE2__)
bool wide_lanes = wide_lanes_supported();
#else
bool wide_lanes = false;  // no start-up code for what can never be
#endif
