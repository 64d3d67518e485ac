// The index's sphere test for a whole leaf at once, four spheres in the four
// double lanes of AVX: in each lane the operations of indexed_sphere_hit_t,
// in the same order, each float variable of it a round trip through float.
// The leaf's spheres lie side by side in a LeafBlock (scene_index.h).
#pragma once

#include <stdint.h>

#include "trace/index/index_sphere.h"
#include "trace/index/scene_index.h"

#if defined(__SSE2__)
#include "trace/exact_lanes.h"

// The segment's terms in every lane, made once for a walk.
struct SegmentColumns {
    __m256d origin[3];
    __m256d origin_squares[3];
    __m256d twice_dir[3];
    __m256d twice_a;
    __m256d four_a;
};

// From the origin's terms and the direction's, which a point's shadow
// segments share in part.
WIDE_LANES inline SegmentColumns segment_columns(const SegmentTerms &from, const SphereTestTerms &direction)
{
    SegmentColumns c;
    for (int k = 0; k < 3; ++k) {
        c.origin[k] = _mm256_set1_pd(from.origin[k]);
        c.origin_squares[k] = _mm256_set1_pd(from.origin_squares[k]);
        c.twice_dir[k] = _mm256_set1_pd(direction.twice_dir[k]);
    }
    c.twice_a = _mm256_set1_pd(direction.twice_a);
    c.four_a = _mm256_set1_pd(direction.four_a);
    return c;
}

WIDE_LANES inline SegmentColumns segment_columns(const SegmentTerms &s)
{
    return segment_columns(s, s.direction);
}

// Bit i set where the leaf's sphere i meets the segment, its t in t[i]:
// indexed_sphere_hit_t's answers.
WIDE_LANES inline int sphere_lanes_hit(const LeafBlock &leaf, const SegmentColumns &s, float t[SPHERE_LANES])
{
    __m256d c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = _mm256_load_pd(leaf.centre[k]);
    // b = 2D . (O - C)
    __m256d b = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(s.twice_dir[0], _mm256_sub_pd(s.origin[0], c[0])),
                                            _mm256_mul_pd(s.twice_dir[1], _mm256_sub_pd(s.origin[1], c[1]))),
                              _mm256_mul_pd(s.twice_dir[2], _mm256_sub_pd(s.origin[2], c[2])));
    b = as_float(b);
    // c = |C|^2 + ox^2 + oy^2 + oz^2 + 2 (-cx ox - cy oy - cz oz) - r^2
    __m256d cross = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(negated(c[0]), s.origin[0]), _mm256_mul_pd(c[1], s.origin[1])),
                                  _mm256_mul_pd(c[2], s.origin[2]));
    __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_load_pd(leaf.centre_squares),
                                                            s.origin_squares[0]),
                                              s.origin_squares[1]),
                                s.origin_squares[2]);
    __m256d cc = as_float(_mm256_sub_pd(_mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(2.0), cross)),
                                        _mm256_load_pd(leaf.radius_squares)));
    __m256d discriminant = as_float(_mm256_sub_pd(_mm256_mul_pd(b, b), _mm256_mul_pd(s.four_a, cc)));
    __m256d real = _mm256_cmp_pd(discriminant, _mm256_setzero_pd(), _CMP_NLT_UQ);  // !(d < 0)
    // Most leaves a walk opens miss all their spheres: no roots to take.
    int lanes = (1 << leaf.count) - 1;
    if ((_mm256_movemask_pd(real) & lanes) == 0)
        return 0;
    __m256d root = as_float(_mm256_sqrt_pd(discriminant));
    __m256d near_root = as_float(_mm256_div_pd(_mm256_sub_pd(negated(b), root), s.twice_a));
    __m256d far_root = as_float(_mm256_div_pd(_mm256_add_pd(negated(b), root), s.twice_a));
    __m256d t_min = _mm256_set1_pd(HIT_T_MIN);
    __m256d near_in = _mm256_cmp_pd(near_root, t_min, _CMP_GE_OQ);
    __m256d near_met = _mm256_and_pd(near_in, _mm256_cmp_pd(near_root, _mm256_set1_pd(SEGMENT_END), _CMP_LE_OQ));
    __m256d far_met = _mm256_andnot_pd(near_in, _mm256_cmp_pd(far_root, t_min, _CMP_GE_OQ));
    __m256d met = _mm256_and_pd(real, _mm256_or_pd(near_met, far_met));
    _mm_storeu_ps(t, _mm256_cvtpd_ps(_mm256_blendv_pd(far_root, near_root, near_in)));
    return _mm256_movemask_pd(met) & lanes;
}
#endif
