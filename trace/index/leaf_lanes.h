// SPDX-License-Identifier: MIT
// A leaf's spheres tested at once under the nodes of eight: the sphere test
// in lanes (kernels/sphere_lanes.h) with the four spheres of a LeafBlock
// (scene_index.h) in the four double lanes of AVX. Its answers are
// indexed_sphere_hit_t's for each of the leaf's spheres.
#pragma once

#include <stdint.h>

#include "trace/index/scene_index.h"
#include "trace/kernels/sphere_test.h"

#if defined(LUMO16_EIGHT_CHILD_NODES)
#include "trace/hit_record.h"
#include "trace/kernels/lane_kinds.h"

static_assert(SPHERE_LANES == FourLanes::COUNT);

AVX_UNIT
#include "trace/kernels/sphere_lanes.h"

// Of internal linkage, as the lanes' types it is made of.
namespace {

// The segment's terms in every lane, made once for a walk: the origin's,
// which a point's shadow segments share,
struct OriginColumns {
    __m256d origin[3];
    __m256d origin_squares[3];
};

// and the direction's.
typedef SphereLanesAlong<FourLanes> DirectionColumns;

struct SegmentColumns {
    OriginColumns from;
    DirectionColumns along;
};

// Made in place: returned by value, GCC copies it through general
// registers.
inline void set_origin_columns(OriginColumns *c, const SegmentTerms &from)
{
    for (int k = 0; k < 3; ++k) {
        c->origin[k] = FourLanes::all(from.origin[k]);
        c->origin_squares[k] = FourLanes::all(from.origin_squares[k]);
    }
}

inline DirectionColumns direction_columns(const SphereTestTerms &direction)
{
    return sphere_lanes_along<FourLanes>(direction);
}

inline SegmentColumns segment_columns(const SegmentTerms &s)
{
    SegmentColumns c;
    set_origin_columns(&c.from, s);
    c.along = direction_columns(s.direction);
    return c;
}

// The test in two parts: what depends on the origin alone (O - C and c),
// worked out once for all segments from it,
typedef SphereLanesFrom<FourLanes> LeafFrom;

inline LeafFrom leaf_from(const LeafBlock &leaf, const OriginColumns &s)
{
    using L = FourLanes;
    const __m256d c[3] = {L::load(leaf.centre[0]), L::load(leaf.centre[1]), L::load(leaf.centre[2])};
    return sphere_lanes_from<L>(c, L::load(leaf.centre_squares), L::load(leaf.radius_squares), s.origin,
                                s.origin_squares);
}

// The lanes that hold the leaf's spheres, each live: the index holds no
// sphere of radius 0 and takes no segment of a = 0 (|D|^2 is 1e-24 at
// least).
inline int leaf_lanes(const LeafBlock &leaf)
{
    return (1 << leaf.count) - 1;
}

// and the rest, along one direction: bit i set where the leaf's sphere i
// (of `lanes`) meets the segment, its t in t[i].
inline int leaf_hits_along(const LeafFrom &from, const DirectionColumns &along, int lanes, float t[SPHERE_LANES])
{
    return sphere_lanes_hit<FourLanes>(from, along, lanes, t);
}

// Both at once.
inline int leaf_hits(const LeafBlock &leaf, const SegmentColumns &s, float t[SPHERE_LANES])
{
    return leaf_hits_along(leaf_from(leaf, s.from), s.along, leaf_lanes(leaf), t);
}
}  // namespace
END_UNIT
#endif
