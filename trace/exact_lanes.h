// SPDX-License-Identifier: MIT
// Doubles worked on two (SSE2), four (AVX) or eight (AVX-512) at once with
// the scalar code's roundings: every operation is the same IEEE double
// operation as the scalar one, and each float variable of the scalar code
// is a round trip through float. AVX and AVX-512 are chosen at run time,
// where the CPU and the system have them; the two-lane form serves
// everywhere else with SSE2.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

// A float result stored and read back, as the scalar code does with each
// of its float variables.
inline __m128d as_float(__m128d v)
{
    return _mm_cvtps_pd(_mm_cvtpd_ps(v));
}

// -v, bit for bit (0 - v would turn -0 into +0).
inline __m128d negated(__m128d v)
{
    return _mm_xor_pd(v, _mm_set1_pd(-0.0));
}

// |v|, as fabs.
inline __m128d magnitude(__m128d v)
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
}

// Two floats, widened to doubles.
inline __m128d pair_of(float a, float b)
{
    return _mm_setr_pd(a, b);
}

#define WIDE_LANES __attribute__((target("avx")))
#define EIGHT_LANES __attribute__((target("avx512f")))
#include <immintrin.h>

WIDE_LANES inline __m256d as_float(__m256d v)
{
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(v));
}

WIDE_LANES inline __m256d negated(__m256d v)
{
    return _mm256_xor_pd(v, _mm256_set1_pd(-0.0));
}

WIDE_LANES inline __m256d magnitude(__m256d v)
{
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
}

// Both halves the same pair.
WIDE_LANES inline __m256d twice_over(__m128d v)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(v), v, 1);
}

WIDE_LANES inline __m256d every_wide_lane()
{
    return _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
}
#endif

// Whether this CPU and system have the four-lane form, and the eight-lane.
bool wide_lanes_supported();
bool eight_lanes_supported();
// Whether the searches and the shading use them: what is supported, at
// start; tests turn them off to try the narrower forms as well. The eight
// lanes serve only where the four do.
extern bool wide_lanes;
extern bool eight_lanes;
