// SPDX-License-Identifier: MIT
// Four floats worked on at once: one SSE register on the host, plain x87
// code where the target has no vector unit (the compiler spells it out).
// Used only where the answer does not depend on the rounding (the index's
// conservative box tests), never for the picture's own arithmetic.
#pragma once

#include <stdint.h>

const int LANES = 4;

#if defined(__SSE__)
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneMask __attribute__((vector_size(16)));
#else
// Without a vector unit nothing gains from 16-byte alignment, and the DOS
// heap hands out blocks aligned to 8.
typedef float Lanes __attribute__((vector_size(16), aligned(4)));
typedef int32_t LaneMask __attribute__((vector_size(16), aligned(4)));
#endif

inline Lanes lanes_of(float v)
{
    return Lanes{v, v, v, v};
}

inline Lanes lanes_abs(Lanes v)
{
    const int32_t MAGNITUDE_BITS = 0x7FFFFFFF;
    return (Lanes)((LaneMask)v & MAGNITUDE_BITS);
}

// -v, bit for bit (0 - v would turn -0 into +0).
inline Lanes lanes_negated(Lanes v)
{
    const int32_t SIGN_BIT = INT32_MIN;
    return (Lanes)((LaneMask)v ^ SIGN_BIT);
}

// No NaN reaches them. On SSE one instruction each, which the compiler
// does not always find in the plain form (maxps and minps answer b where
// a and b are unordered, as the plain forms do).
inline Lanes lanes_max(Lanes a, Lanes b)
{
#if defined(__SSE__)
    return __builtin_ia32_maxps(a, b);
#else
    return a > b ? a : b;
#endif
}

inline Lanes lanes_min(Lanes a, Lanes b)
{
#if defined(__SSE__)
    return __builtin_ia32_minps(a, b);
#else
    return a < b ? a : b;
#endif
}

// Bit i set where lane i of the mask is set.
inline int32_t lane_bits_of(LaneMask m)
{
#if defined(__SSE__)
    return __builtin_ia32_movmskps((Lanes)m);
#else
    return (m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8);
#endif
}
