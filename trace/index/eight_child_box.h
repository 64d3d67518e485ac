// SPDX-License-Identifier: MIT
// The index's box test for a node of eight children, with AVX: lane for
// lane the operations of the four-lane test in index_box.h, so each child's
// box gives the same answer under either kind of node.
#pragma once

#include <stdint.h>
#include <string.h>

#include "trace/index/index_box.h"
#include "trace/index/scene_index.h"

#if defined(LUMO16_EIGHT_CHILD_NODES)
#include "trace/kernels/lane_kinds.h"

typedef float EightFloats __attribute__((vector_size(32)));

AVX_FUNCTION inline EightFloats eight_load(const float *v)
{
    EightFloats lanes;
    memcpy(&lanes, v, sizeof lanes);
    return lanes;
}

AVX_FUNCTION inline EightFloats eight_of(float v)
{
    return EightFloats{v, v, v, v, v, v, v, v};
}

// vmaxps and vminps answer b where a and b are unordered, as a > b ? a : b
// and a < b ? a : b do; the compiler does not always find them in those.
AVX_FUNCTION inline EightFloats eight_max(EightFloats a, EightFloats b)
{
    return (EightFloats)_mm256_max_ps((__m256)a, (__m256)b);
}

AVX_FUNCTION inline EightFloats eight_min(EightFloats a, EightFloats b)
{
    return (EightFloats)_mm256_min_ps((__m256)a, (__m256)b);
}

AVX_FUNCTION inline EightFloats eight_abs(EightFloats v)
{
    return (EightFloats)_mm256_andnot_ps(_mm256_set1_ps(-0.0f), (__m256)v);
}

// The segment's numbers in eight lanes, made once for a walk: the
// origin's, which a point's shadow segments share,
struct EightBoxOrigin {
    EightFloats origin[3];
    EightFloats origin_margin;
};

// and the direction's.
struct EightBoxDirection {
    EightFloats inverse[3];
    EightFloats magnitude[3];
};

struct EightBoxSegment {
    EightBoxOrigin from;
    EightBoxDirection along;
};

AVX_FUNCTION inline EightBoxOrigin eight_box_origin(const SegmentOrigin &origin)
{
    EightBoxOrigin lanes;
    for (int k = 0; k < 3; ++k)
        lanes.origin[k] = eight_of(origin.origin[k]);
    lanes.origin_margin = eight_of(origin.margin);
    return lanes;
}

AVX_FUNCTION inline EightBoxDirection eight_box_direction(const SegmentInverse &inverse)
{
    EightBoxDirection lanes;
    for (int k = 0; k < 3; ++k) {
        lanes.inverse[k] = eight_of(inverse.inverse[k]);
        lanes.magnitude[k] = eight_of(inverse.magnitude[k]);
    }
    return lanes;
}

AVX_FUNCTION inline EightBoxSegment eight_box_segment(const SegmentOrigin &origin, const SegmentInverse &inverse)
{
    return {eight_box_origin(origin), eight_box_direction(inverse)};
}

// reaching_lanes for eight boxes, lane for lane the same operations, in two
// parts: what depends on the origin alone (the centres' offsets and the
// widened half widths), worked out once for all segments from it,
struct EightBoxesFrom {
    EightFloats to_centre[3];
    EightFloats widened[3];
};

AVX_FUNCTION inline EightBoxesFrom eight_boxes_from(const EightChildNode &node, const EightBoxOrigin &o)
{
    EightBoxesFrom boxes;
    for (int k = 0; k < 3; ++k)
        boxes.to_centre[k] = eight_load(node.centre[k]) - o.origin[k];
    const EightFloats *to_centre = boxes.to_centre;
    EightFloats distance =
        eight_max(eight_max(eight_abs(to_centre[0]), eight_abs(to_centre[1])), eight_abs(to_centre[2]));
    EightFloats margin = distance * LANE_DISTANCE_ERROR + (eight_load(node.fixed_margin) + o.origin_margin);
    for (int k = 0; k < 3; ++k)
        boxes.widened[k] = eight_load(node.half[k]) + margin;
    return boxes;
}

// and the slabs along one direction: per lane, where the segment comes
// into the widened box (`first`) and where it leaves (`last`).
struct EightSlabs {
    EightFloats first;
    EightFloats last;
};

AVX_FUNCTION inline EightSlabs eight_slabs(const EightBoxesFrom &boxes, const EightBoxDirection &d, float until)
{
    EightFloats in[3], out[3];
    for (int k = 0; k < 3; ++k) {
        EightFloats centre_t = boxes.to_centre[k] * d.inverse[k];
        EightFloats half_t = boxes.widened[k] * d.magnitude[k];
        in[k] = centre_t - half_t;
        out[k] = centre_t + half_t;
    }
    return {eight_max(eight_max(in[0], in[1]), eight_max(in[2], eight_of(0.0f))),
            eight_min(eight_min(out[0], out[1]), eight_min(out[2], eight_of(until)))};
}

// The lanes a segment reaches, as bits.
AVX_FUNCTION inline int32_t eight_reached(const EightSlabs &slabs)
{
    return _mm256_movemask_ps((__m256)(slabs.first <= slabs.last));
}

AVX_FUNCTION inline int32_t eight_reaching_lanes(const EightChildNode &node, const EightBoxSegment &s, float until,
                                                 float enter[EightChildNode::WIDTH])
{
    EightSlabs slabs = eight_slabs(eight_boxes_from(node, s.from), s.along, until);
    memcpy(enter, &slabs.first, sizeof slabs.first);
    return eight_reached(slabs);
}
#endif
