// SPDX-License-Identifier: MIT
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

// The segment's terms in every lane, made once for a walk: the origin's,
// which a point's shadow segments share,
struct OriginColumns {
    __m256d origin[3];
    __m256d origin_squares[3];
};

// and the direction's.
struct DirectionColumns {
    __m256d twice_dir[3];
    __m256d twice_a;
    __m256d four_a;
};

struct SegmentColumns {
    OriginColumns from;
    DirectionColumns along;
};

WIDE_LANES inline OriginColumns origin_columns(const SegmentTerms &from)
{
    OriginColumns c;
    for (int k = 0; k < 3; ++k) {
        c.origin[k] = _mm256_set1_pd(from.origin[k]);
        c.origin_squares[k] = _mm256_set1_pd(from.origin_squares[k]);
    }
    return c;
}

WIDE_LANES inline DirectionColumns direction_columns(const SphereTestTerms &direction)
{
    DirectionColumns c;
    for (int k = 0; k < 3; ++k)
        c.twice_dir[k] = _mm256_set1_pd(direction.twice_dir[k]);
    c.twice_a = _mm256_set1_pd(direction.twice_a);
    c.four_a = _mm256_set1_pd(direction.four_a);
    return c;
}

WIDE_LANES inline SegmentColumns segment_columns(const SegmentTerms &from, const SphereTestTerms &direction)
{
    return {origin_columns(from), direction_columns(direction)};
}

WIDE_LANES inline SegmentColumns segment_columns(const SegmentTerms &s)
{
    return segment_columns(s, s.direction);
}

// The test in two parts: what depends on the origin alone (O - C and c),
// worked out once for all segments from it,
struct LeafFrom {
    __m256d offset[3];  // O - C
    __m256d cc;
};

WIDE_LANES inline LeafFrom leaf_from(const LeafBlock &leaf, const OriginColumns &s)
{
    __m256d c[3];
    LeafFrom from;
    for (int k = 0; k < 3; ++k) {
        c[k] = _mm256_load_pd(leaf.centre[k]);
        from.offset[k] = _mm256_sub_pd(s.origin[k], c[k]);
    }
    // c = |C|^2 + ox^2 + oy^2 + oz^2 + 2 (-cx ox - cy oy - cz oz) - r^2
    __m256d cross = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(negated(c[0]), s.origin[0]), _mm256_mul_pd(c[1], s.origin[1])),
                                  _mm256_mul_pd(c[2], s.origin[2]));
    __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_load_pd(leaf.centre_squares),
                                                            s.origin_squares[0]),
                                              s.origin_squares[1]),
                                s.origin_squares[2]);
    from.cc = as_float(_mm256_sub_pd(_mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(2.0), cross)),
                                     _mm256_load_pd(leaf.radius_squares)));
    return from;
}

// and the rest, along one direction: bit i set where the leaf's sphere i
// meets the segment, its t in t[i].
WIDE_LANES inline int sphere_lanes_along(const LeafBlock &leaf, const LeafFrom &from, const DirectionColumns &s,
                                         float t[SPHERE_LANES])
{
    // b = 2D . (O - C)
    __m256d b = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(s.twice_dir[0], from.offset[0]),
                                            _mm256_mul_pd(s.twice_dir[1], from.offset[1])),
                              _mm256_mul_pd(s.twice_dir[2], from.offset[2]));
    b = as_float(b);
    __m256d discriminant = as_float(_mm256_sub_pd(_mm256_mul_pd(b, b), _mm256_mul_pd(s.four_a, from.cc)));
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

// Both at once: indexed_sphere_hit_t's answers for the leaf's spheres.
WIDE_LANES inline int sphere_lanes_hit(const LeafBlock &leaf, const SegmentColumns &s, float t[SPHERE_LANES])
{
    return sphere_lanes_along(leaf, leaf_from(leaf, s.from), s.along, t);
}
#endif
