// SPDX-License-Identifier: MIT
#include "trace/kernels/cpu_features.h"

#if defined(__SSE2__)
#include <cpuid.h>
#include <stdint.h>
#endif

bool cpu_has_avx()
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
// AVX-512F, and the system saving its mask and upper vector registers
// besides AVX's: asked only where AVX is there.
static bool avx_512_beside_avx()
{
    const uint32_t AVX_512_STATE = 0xe6;
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) || !(ebx & bit_AVX512F))
        return false;
    uint32_t enabled, high;
    __asm__("xgetbv" : "=a"(enabled), "=d"(high) : "c"(0));
    return (enabled & AVX_512_STATE) == AVX_512_STATE;
}
#endif

bool cpu_has_avx512()
{
#if defined(__SSE2__)
    return cpu_has_avx() && avx_512_beside_avx();
#else
    return false;
#endif
}
