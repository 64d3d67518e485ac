// SPDX-License-Identifier: MIT
// The three widths of exact double lanes that the tests in lanes are
// written once for: two lanes of SSE2, four of AVX and eight of AVX-512F.
// Each kind gives the operations that differ between the widths; the
// arithmetic itself (+ - * / on its Real) is the same IEEE double operation
// in every lane as in the scalar code, and as_float is the scalar code's
// store of a float variable. The tests in lanes beside it are written over
// these kinds; the instruction sets' units (trace/*_forms.cpp), the index's
// leaf (index/leaf_lanes.h) and a small scene's batches (list_search.cpp)
// pick the kind.
//
// Code written for a kind is compiled for the kind's instruction set: a
// template over kinds is included between AVX_UNIT (or AVX512_UNIT) and
// END_UNIT, since a template takes the instruction set of the place it is
// defined in. SSE2 is every x86-64's, and needs no unit.
#pragma once

#if defined(__SSE2__)
#include <immintrin.h>
#include <stdint.h>

// One function compiled for AVX (AVX-512F).
#define AVX_FUNCTION __attribute__((target("avx")))
#define AVX512_FUNCTION __attribute__((target("avx512f")))

// The tests in lanes are the innermost loops' bodies: always inlined into
// them, whatever the compiler's estimate of their size.
#define LANE_KERNEL __attribute__((always_inline)) inline

// Every function defined between them compiled for AVX (AVX-512F); GCC and
// clang spell it differently.
#if defined(__clang__)
#define AVX_UNIT _Pragma("clang attribute push (__attribute__((target(\"avx\"))), apply_to = function)")
#define AVX512_UNIT _Pragma("clang attribute push (__attribute__((target(\"avx512f\"))), apply_to = function)")
#define END_UNIT _Pragma("clang attribute pop")
#else
#define AVX_UNIT _Pragma("GCC push_options") _Pragma("GCC target(\"avx\")")
#define AVX512_UNIT _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f\")")
#define END_UNIT _Pragma("GCC pop_options")
#endif

struct TwoLanes {
    using Real = __m128d;
    using Mask = __m128d;  // every bit of a lane set, or none
    static constexpr int COUNT = 2;

    static Real all(double v) { return _mm_set1_pd(v); }
    static Real zero() { return _mm_setzero_pd(); }
    static Real load(const double *v) { return _mm_loadu_pd(v); }
    static void store(double *to, Real v) { _mm_storeu_pd(to, v); }
    // The lanes' floats, from lane_value(k) for lane k.
    template <typename LaneValue>
    static Real widened(LaneValue lane_value)
    {
        return _mm_setr_pd(lane_value(0), lane_value(1));
    }
    // Lanes 2k and 2k + 1 both pair_value(k).
    template <typename PairValue>
    static Real paired(PairValue pair_value)
    {
        return _mm_set1_pd(pair_value(0));
    }
    static void store_floats(float *to, Real v) { _mm_storel_pi((__m64 *)to, _mm_cvtpd_ps(v)); }
    static Real as_float(Real v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
    // -v, bit for bit (0 - v would turn -0 into +0), and |v| as fabs.
    static Real negated(Real v) { return _mm_xor_pd(v, _mm_set1_pd(-0.0)); }
    static Real magnitude(Real v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
    static Real root(Real v) { return _mm_sqrt_pd(v); }

    static Mask at_least(Real a, Real b) { return _mm_cmpge_pd(a, b); }
    static Mask at_most(Real a, Real b) { return _mm_cmple_pd(a, b); }
    static Mask above(Real a, Real b) { return _mm_cmpgt_pd(a, b); }
    static Mask below(Real a, Real b) { return _mm_cmplt_pd(a, b); }
    static Mask differ(Real a, Real b) { return _mm_cmpneq_pd(a, b); }
    // The "not" comparisons hold where either side is NaN.
    static Mask not_below(Real a, Real b) { return _mm_cmpnlt_pd(a, b); }
    static Mask not_at_most(Real a, Real b) { return _mm_cmpnle_pd(a, b); }

    static Mask both(Mask a, Mask b) { return _mm_and_pd(a, b); }
    static Mask either(Mask a, Mask b) { return _mm_or_pd(a, b); }
    static Mask first_not_second(Mask a, Mask b) { return _mm_andnot_pd(b, a); }
    static Mask from_bits(int bits)
    {
        auto lane = [bits](int k) { return -(int64_t)(bits >> k & 1); };
        return _mm_castsi128_pd(_mm_set_epi64x(lane(1), lane(0)));
    }
    static int bits(Mask m) { return _mm_movemask_pd(m); }
    // v where the mask holds, +0 elsewhere.
    static Real kept(Mask m, Real v) { return _mm_and_pd(m, v); }
    // b where the mask holds, a elsewhere (SSE2 has no blend).
    static Real chosen(Mask m, Real a, Real b) { return _mm_or_pd(_mm_and_pd(m, b), _mm_andnot_pd(m, a)); }
};

struct FourLanes {
    using Real = __m256d;
    using Mask = __m256d;  // every bit of a lane set, or none
    static constexpr int COUNT = 4;

    AVX_FUNCTION static Real all(double v) { return _mm256_set1_pd(v); }
    AVX_FUNCTION static Real zero() { return _mm256_setzero_pd(); }
    AVX_FUNCTION static Real load(const double *v) { return _mm256_loadu_pd(v); }
    AVX_FUNCTION static void store(double *to, Real v) { _mm256_storeu_pd(to, v); }
    // The lanes' floats, from lane_value(k) for lane k.
    template <typename LaneValue>
    AVX_FUNCTION static Real widened(LaneValue lane_value)
    {
        return _mm256_cvtps_pd(_mm_setr_ps(lane_value(0), lane_value(1), lane_value(2), lane_value(3)));
    }
    // Lanes 2k and 2k + 1 both pair_value(k).
    template <typename PairValue>
    AVX_FUNCTION static Real paired(PairValue pair_value)
    {
        double a = pair_value(0), b = pair_value(1);
        return _mm256_setr_pd(a, a, b, b);
    }
    AVX_FUNCTION static void store_floats(float *to, Real v) { _mm_storeu_ps(to, _mm256_cvtpd_ps(v)); }
    AVX_FUNCTION static Real as_float(Real v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
    AVX_FUNCTION static Real negated(Real v) { return _mm256_xor_pd(v, _mm256_set1_pd(-0.0)); }
    AVX_FUNCTION static Real magnitude(Real v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
    AVX_FUNCTION static Real root(Real v) { return _mm256_sqrt_pd(v); }

    AVX_FUNCTION static Mask at_least(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    AVX_FUNCTION static Mask at_most(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    AVX_FUNCTION static Mask above(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    AVX_FUNCTION static Mask below(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    AVX_FUNCTION static Mask differ(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
    // The "not" comparisons hold where either side is NaN.
    AVX_FUNCTION static Mask not_below(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_NLT_UQ); }
    AVX_FUNCTION static Mask not_at_most(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_NLE_UQ); }

    AVX_FUNCTION static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
    AVX_FUNCTION static Mask either(Mask a, Mask b) { return _mm256_or_pd(a, b); }
    AVX_FUNCTION static Mask first_not_second(Mask a, Mask b) { return _mm256_andnot_pd(b, a); }
    AVX_FUNCTION static Mask from_bits(int bits)  // AVX has no 256-bit integer compare
    {
        auto lane = [bits](int k) { return -(int64_t)(bits >> k & 1); };
        return _mm256_castsi256_pd(_mm256_setr_epi64x(lane(0), lane(1), lane(2), lane(3)));
    }
    AVX_FUNCTION static int bits(Mask m) { return _mm256_movemask_pd(m); }
    // v where the mask holds, +0 elsewhere.
    AVX_FUNCTION static Real kept(Mask m, Real v) { return _mm256_and_pd(m, v); }
    // b where the mask holds, a elsewhere.
    AVX_FUNCTION static Real chosen(Mask m, Real a, Real b) { return _mm256_blendv_pd(a, b, m); }
};

struct EightLanes {
    using Real = __m512d;
    using Mask = __mmask8;  // bit k for lane k
    static constexpr int COUNT = 8;
    // For the masked forms of the conversions, the root and the permute:
    // GCC's unmasked ones start from an undefined register, which -Wall
    // reports.
    static constexpr Mask WHOLE = 0xff;

    AVX512_FUNCTION static Real all(double v) { return _mm512_set1_pd(v); }
    AVX512_FUNCTION static Real zero() { return _mm512_setzero_pd(); }
    AVX512_FUNCTION static Real load(const double *v) { return _mm512_loadu_pd(v); }
    AVX512_FUNCTION static void store(double *to, Real v) { _mm512_storeu_pd(to, v); }
    template <typename LaneValue>
    AVX512_FUNCTION static Real widened(LaneValue lane_value)
    {
        return _mm512_maskz_cvtps_pd(WHOLE, _mm256_setr_ps(lane_value(0), lane_value(1), lane_value(2), lane_value(3),
                                                           lane_value(4), lane_value(5), lane_value(6), lane_value(7)));
    }
    template <typename PairValue>
    AVX512_FUNCTION static Real paired(PairValue pair_value)
    {
        __m256d four = _mm256_cvtps_pd(_mm_setr_ps(pair_value(0), pair_value(1), pair_value(2), pair_value(3)));
        return _mm512_maskz_permutexvar_pd(WHOLE, _mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3),
                                           _mm512_castpd256_pd512(four));
    }
    AVX512_FUNCTION static void store_floats(float *to, Real v)
    {
        _mm256_storeu_ps(to, _mm512_maskz_cvtpd_ps(WHOLE, v));
    }
    AVX512_FUNCTION static Real as_float(Real v)
    {
        return _mm512_maskz_cvtps_pd(WHOLE, _mm512_maskz_cvtpd_ps(WHOLE, v));
    }
    AVX512_FUNCTION static Real negated(Real v)
    {
        return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(v), _mm512_set1_epi64(INT64_MIN)));
    }
    AVX512_FUNCTION static Real magnitude(Real v)
    {
        return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(v), _mm512_set1_epi64(INT64_MAX)));
    }
    AVX512_FUNCTION static Real root(Real v) { return _mm512_maskz_sqrt_pd(WHOLE, v); }

    AVX512_FUNCTION static Mask at_least(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    AVX512_FUNCTION static Mask at_most(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    AVX512_FUNCTION static Mask above(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    AVX512_FUNCTION static Mask below(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    AVX512_FUNCTION static Mask differ(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ); }
    AVX512_FUNCTION static Mask not_below(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_NLT_UQ); }
    AVX512_FUNCTION static Mask not_at_most(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_NLE_UQ); }

    AVX512_FUNCTION static Mask both(Mask a, Mask b) { return (Mask)(a & b); }
    AVX512_FUNCTION static Mask either(Mask a, Mask b) { return (Mask)(a | b); }
    AVX512_FUNCTION static Mask first_not_second(Mask a, Mask b) { return (Mask)(a & ~b); }
    AVX512_FUNCTION static Mask from_bits(int bits) { return (Mask)bits; }
    AVX512_FUNCTION static int bits(Mask m) { return m; }
    AVX512_FUNCTION static Real kept(Mask m, Real v) { return _mm512_maskz_mov_pd(m, v); }
    AVX512_FUNCTION static Real chosen(Mask m, Real a, Real b) { return _mm512_mask_blend_pd(m, a, b); }
};
#endif
