// The second half of sphere_hit_t in the four double lanes of AVX, a test
// in each lane: from b and c on, the operations in the scalar test's order,
// each float variable of it a round trip through float. The list's wide
// searches share it.
#pragma once

#if defined(__SSE2__)
#include "trace/exact_lanes.h"
#include "trace/hit_record.h"

// What the segment in each lane brings: a = |D|^2 rounded to float, as 2a
// and 4a, and where a != 0 (a segment of a = 0 meets no sphere).
struct WideAlong {
    __m256d twice_a, four_a;
    __m256d reaching;
};

// From a, already rounded to float.
WIDE_LANES inline WideAlong wide_along(__m256d a)
{
    return {_mm256_mul_pd(_mm256_set1_pd(2.0), a), _mm256_mul_pd(_mm256_set1_pd(4.0), a),
            _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_NEQ_UQ)};
}

// b = 2D . (O - C) before its rounding, and c = sphere_c: bit i set where
// lane i meets its sphere, its t in t[i] when t is given.
WIDE_LANES inline int wide_sphere_roots(__m256d b, __m256d cc, const WideAlong &along, float *t)
{
    b = as_float(b);
    __m256d discriminant = as_float(_mm256_sub_pd(_mm256_mul_pd(b, b), _mm256_mul_pd(along.four_a, cc)));
    // Not below 0 (NaN goes on, as there).
    __m256d live = _mm256_andnot_pd(_mm256_cmp_pd(discriminant, _mm256_setzero_pd(), _CMP_LT_OQ), along.reaching);
    if (_mm256_movemask_pd(live) == 0)
        return 0;
    __m256d root = as_float(_mm256_sqrt_pd(discriminant));
    __m256d minus_b = negated(b);
    __m256d far_root = as_float(_mm256_div_pd(_mm256_add_pd(minus_b, root), along.twice_a));
    __m256d near_root = as_float(_mm256_div_pd(_mm256_sub_pd(minus_b, root), along.twice_a));
    __m256d t_min = _mm256_set1_pd(HIT_T_MIN), end = _mm256_set1_pd(SEGMENT_END);
    __m256d near_reaches = _mm256_cmp_pd(near_root, t_min, _CMP_GE_OQ);
    __m256d reaches = _mm256_or_pd(_mm256_cmp_pd(far_root, t_min, _CMP_GE_OQ), near_reaches);
    __m256d before_end = _mm256_or_pd(_mm256_cmp_pd(far_root, end, _CMP_LE_OQ), _mm256_cmp_pd(near_root, end, _CMP_LE_OQ));
    // Inside the sphere the far root is taken.
    if (t)
        _mm_storeu_ps(t, _mm256_cvtpd_ps(_mm256_blendv_pd(far_root, near_root, near_reaches)));
    return _mm256_movemask_pd(_mm256_and_pd(live, _mm256_and_pd(reaches, before_end)));
}
#endif
