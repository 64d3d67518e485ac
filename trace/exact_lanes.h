// Two doubles worked on at once (SSE2) with the scalar code's roundings:
// every operation is the same IEEE double operation as the scalar one, and
// each float variable of the scalar code is a round trip through float.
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
#endif
