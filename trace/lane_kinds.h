// SPDX-License-Identifier: MIT
// The two widths of exact double lanes that the searches and the light
// terms are written once for: four lanes of AVX and eight of AVX-512. Each
// kind gives the operations that differ between the widths; the arithmetic
// itself (+ - * / on its Real) is the same IEEE double operation in every
// lane as in the scalar code.
//
// Code written for a kind is compiled for the kind's unit: a template over
// kinds is included between FOUR_LANE_UNIT (or EIGHT_LANE_UNIT) and
// END_LANE_UNIT, since a template takes the unit of the place it is
// defined in.
#pragma once

#if defined(__SSE2__)
#include <stdint.h>

#include "trace/exact_lanes.h"

// Every function defined between them compiled for AVX (AVX-512F); GCC and
// clang spell it differently.
#if defined(__clang__)
#define FOUR_LANE_UNIT _Pragma("clang attribute push (__attribute__((target(\"avx\"))), apply_to = function)")
#define EIGHT_LANE_UNIT _Pragma("clang attribute push (__attribute__((target(\"avx512f\"))), apply_to = function)")
#define END_LANE_UNIT _Pragma("clang attribute pop")
#else
#define FOUR_LANE_UNIT _Pragma("GCC push_options") _Pragma("GCC target(\"avx\")")
#define EIGHT_LANE_UNIT _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f\")")
#define END_LANE_UNIT _Pragma("GCC pop_options")
#endif

struct FourLanes {
    using Real = __m256d;
    using Mask = __m256d;  // every bit of a lane set, or none
    static constexpr int COUNT = 4;

    WIDE_LANES static Real all(double v) { return _mm256_set1_pd(v); }
    WIDE_LANES static Real zero() { return _mm256_setzero_pd(); }
    WIDE_LANES static Real load(const double *v) { return _mm256_loadu_pd(v); }
    WIDE_LANES static void store(double *to, Real v) { _mm256_storeu_pd(to, v); }
    // The lanes' floats, from lane_value(k) for lane k.
    template <typename LaneValue>
    WIDE_LANES static Real widened(LaneValue lane_value)
    {
        return _mm256_cvtps_pd(_mm_setr_ps(lane_value(0), lane_value(1), lane_value(2), lane_value(3)));
    }
    // Lanes 2k and 2k + 1 both pair_value(k).
    template <typename PairValue>
    WIDE_LANES static Real paired(PairValue pair_value)
    {
        double a = pair_value(0), b = pair_value(1);
        return _mm256_setr_pd(a, a, b, b);
    }
    WIDE_LANES static void store_floats(float *to, Real v) { _mm_storeu_ps(to, _mm256_cvtpd_ps(v)); }
    WIDE_LANES static Real as_float(Real v) { return ::as_float(v); }
    WIDE_LANES static Real negated(Real v) { return ::negated(v); }
    WIDE_LANES static Real magnitude(Real v) { return ::magnitude(v); }
    WIDE_LANES static Real root(Real v) { return _mm256_sqrt_pd(v); }

    WIDE_LANES static Mask at_least(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    WIDE_LANES static Mask at_most(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    WIDE_LANES static Mask above(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    WIDE_LANES static Mask below(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    WIDE_LANES static Mask differ(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
    // The "not" comparisons hold where either side is NaN.
    WIDE_LANES static Mask not_below(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_NLT_UQ); }
    WIDE_LANES static Mask not_at_most(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_NLE_UQ); }

    WIDE_LANES static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
    WIDE_LANES static Mask either(Mask a, Mask b) { return _mm256_or_pd(a, b); }
    WIDE_LANES static Mask first_not_second(Mask a, Mask b) { return _mm256_andnot_pd(b, a); }
    WIDE_LANES static Mask from_bits(int bits)  // AVX has no 256-bit integer compare
    {
        auto lane = [bits](int k) { return -(int64_t)(bits >> k & 1); };
        return _mm256_castsi256_pd(_mm256_setr_epi64x(lane(0), lane(1), lane(2), lane(3)));
    }
    WIDE_LANES static int bits(Mask m) { return _mm256_movemask_pd(m); }
    // v where the mask holds, +0 elsewhere.
    WIDE_LANES static Real kept(Mask m, Real v) { return _mm256_and_pd(m, v); }
    // b where the mask holds, a elsewhere.
    WIDE_LANES static Real chosen(Mask m, Real a, Real b) { return _mm256_blendv_pd(a, b, m); }
};

struct EightLanes {
    using Real = __m512d;
    using Mask = __mmask8;  // bit k for lane k
    static constexpr int COUNT = 8;
    // For the masked forms of the conversions, the root and the permute:
    // GCC's unmasked ones start from an undefined register, which -Wall
    // reports.
    static constexpr Mask WHOLE = 0xff;

    EIGHT_LANES static Real all(double v) { return _mm512_set1_pd(v); }
    EIGHT_LANES static Real zero() { return _mm512_setzero_pd(); }
    EIGHT_LANES static Real load(const double *v) { return _mm512_loadu_pd(v); }
    EIGHT_LANES static void store(double *to, Real v) { _mm512_storeu_pd(to, v); }
    template <typename LaneValue>
    EIGHT_LANES static Real widened(LaneValue lane_value)
    {
        return _mm512_maskz_cvtps_pd(WHOLE, _mm256_setr_ps(lane_value(0), lane_value(1), lane_value(2), lane_value(3),
                                                           lane_value(4), lane_value(5), lane_value(6), lane_value(7)));
    }
    template <typename PairValue>
    EIGHT_LANES static Real paired(PairValue pair_value)
    {
        __m256d four = _mm256_cvtps_pd(_mm_setr_ps(pair_value(0), pair_value(1), pair_value(2), pair_value(3)));
        return _mm512_maskz_permutexvar_pd(WHOLE, _mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3),
                                           _mm512_castpd256_pd512(four));
    }
    EIGHT_LANES static void store_floats(float *to, Real v) { _mm256_storeu_ps(to, _mm512_maskz_cvtpd_ps(WHOLE, v)); }
    EIGHT_LANES static Real as_float(Real v)
    {
        return _mm512_maskz_cvtps_pd(WHOLE, _mm512_maskz_cvtpd_ps(WHOLE, v));
    }
    EIGHT_LANES static Real negated(Real v)
    {
        return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(v), _mm512_set1_epi64(INT64_MIN)));
    }
    EIGHT_LANES static Real magnitude(Real v)
    {
        return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(v), _mm512_set1_epi64(INT64_MAX)));
    }
    EIGHT_LANES static Real root(Real v) { return _mm512_maskz_sqrt_pd(WHOLE, v); }

    EIGHT_LANES static Mask at_least(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    EIGHT_LANES static Mask at_most(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    EIGHT_LANES static Mask above(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    EIGHT_LANES static Mask below(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    EIGHT_LANES static Mask differ(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ); }
    EIGHT_LANES static Mask not_below(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_NLT_UQ); }
    EIGHT_LANES static Mask not_at_most(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_NLE_UQ); }

    EIGHT_LANES static Mask both(Mask a, Mask b) { return (Mask)(a & b); }
    EIGHT_LANES static Mask either(Mask a, Mask b) { return (Mask)(a | b); }
    EIGHT_LANES static Mask first_not_second(Mask a, Mask b) { return (Mask)(a & ~b); }
    EIGHT_LANES static Mask from_bits(int bits) { return (Mask)bits; }
    EIGHT_LANES static int bits(Mask m) { return m; }
    EIGHT_LANES static Real kept(Mask m, Real v) { return _mm512_maskz_mov_pd(m, v); }
    EIGHT_LANES static Real chosen(Mask m, Real a, Real b) { return _mm512_mask_blend_pd(m, a, b); }
};
#endif
