// SPDX-License-Identifier: MIT
// The index's box test for a node of eight children, with AVX: lane for
// lane the operations of the four-lane test in index_box.h, so each child's
// box gives the same answer under either kind of node.
#pragma once

#include <stdint.h>
#include <string.h>

#include "trace/index/index_box.h"
#include "trace/index/scene_index.h"

#if defined(LUMO16_WIDE_INDEX)
#include "trace/exact_lanes.h"

typedef float WideBoxLanes __attribute__((vector_size(32)));

WIDE_LANES inline WideBoxLanes wide_load(const float *v)
{
    WideBoxLanes lanes;
    memcpy(&lanes, v, sizeof lanes);
    return lanes;
}

WIDE_LANES inline WideBoxLanes wide_of(float v)
{
    return WideBoxLanes{v, v, v, v, v, v, v, v};
}

// vmaxps and vminps answer b where a and b are unordered, as a > b ? a : b
// and a < b ? a : b do; the compiler does not always find them in those.
WIDE_LANES inline WideBoxLanes wide_max(WideBoxLanes a, WideBoxLanes b)
{
    return (WideBoxLanes)_mm256_max_ps((__m256)a, (__m256)b);
}

WIDE_LANES inline WideBoxLanes wide_min(WideBoxLanes a, WideBoxLanes b)
{
    return (WideBoxLanes)_mm256_min_ps((__m256)a, (__m256)b);
}

WIDE_LANES inline WideBoxLanes wide_abs(WideBoxLanes v)
{
    return (WideBoxLanes)_mm256_andnot_ps(_mm256_set1_ps(-0.0f), (__m256)v);
}

// The segment's numbers in eight lanes, made once for a walk: the
// origin's, which a point's shadow segments share,
struct WideOrigin {
    WideBoxLanes origin[3];
    WideBoxLanes origin_margin;
};

// and the direction's.
struct WideDirection {
    WideBoxLanes inverse[3];
    WideBoxLanes magnitude[3];
};

struct WideSegment {
    WideOrigin from;
    WideDirection along;
};

WIDE_LANES inline WideOrigin wide_origin(const SegmentOrigin &origin)
{
    WideOrigin wide;
    for (int k = 0; k < 3; ++k)
        wide.origin[k] = wide_of(origin.origin[k]);
    wide.origin_margin = wide_of(origin.margin);
    return wide;
}

WIDE_LANES inline WideDirection wide_direction(const SegmentInverse &inverse)
{
    WideDirection wide;
    for (int k = 0; k < 3; ++k) {
        wide.inverse[k] = wide_of(inverse.inverse[k]);
        wide.magnitude[k] = wide_of(inverse.magnitude[k]);
    }
    return wide;
}

WIDE_LANES inline WideSegment wide_segment(const SegmentOrigin &origin, const SegmentInverse &inverse)
{
    return {wide_origin(origin), wide_direction(inverse)};
}

// reaching_lanes for eight boxes, lane for lane the same operations, in two
// parts: what depends on the origin alone (the centres' offsets and the
// widened half widths), worked out once for all segments from it,
struct WideBoxesFrom {
    WideBoxLanes to_centre[3];
    WideBoxLanes widened[3];
};

WIDE_LANES inline WideBoxesFrom wide_boxes_from(const WideIndexNode &node, const WideOrigin &o)
{
    WideBoxesFrom boxes;
    for (int k = 0; k < 3; ++k)
        boxes.to_centre[k] = wide_load(node.centre[k]) - o.origin[k];
    const WideBoxLanes *to_centre = boxes.to_centre;
    WideBoxLanes distance = wide_max(wide_max(wide_abs(to_centre[0]), wide_abs(to_centre[1])), wide_abs(to_centre[2]));
    WideBoxLanes margin = distance * LANE_DISTANCE_ERROR + (wide_load(node.fixed_margin) + o.origin_margin);
    for (int k = 0; k < 3; ++k)
        boxes.widened[k] = wide_load(node.half[k]) + margin;
    return boxes;
}

// and the slabs along one direction: per lane, where the segment comes
// into the widened box (`first`) and where it leaves (`last`).
struct WideSlabs {
    WideBoxLanes first;
    WideBoxLanes last;
};

WIDE_LANES inline WideSlabs wide_slabs(const WideBoxesFrom &boxes, const WideDirection &d, float until)
{
    WideBoxLanes in[3], out[3];
    for (int k = 0; k < 3; ++k) {
        WideBoxLanes centre_t = boxes.to_centre[k] * d.inverse[k];
        WideBoxLanes half_t = boxes.widened[k] * d.magnitude[k];
        in[k] = centre_t - half_t;
        out[k] = centre_t + half_t;
    }
    return {wide_max(wide_max(in[0], in[1]), wide_max(in[2], wide_of(0.0f))),
            wide_min(wide_min(out[0], out[1]), wide_min(out[2], wide_of(until)))};
}

// The lanes a segment reaches, as bits.
WIDE_LANES inline int32_t wide_reached(const WideSlabs &slabs)
{
    return _mm256_movemask_ps((__m256)(slabs.first <= slabs.last));
}

WIDE_LANES inline int32_t wide_reaching_lanes(const WideIndexNode &node, const WideSegment &s, float until,
                                               float enter[WideIndexNode::WIDTH])
{
    WideSlabs slabs = wide_slabs(wide_boxes_from(node, s.from), s.along, until);
    memcpy(enter, &slabs.first, sizeof slabs.first);
    return wide_reached(slabs);
}
#endif
