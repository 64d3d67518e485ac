// SPDX-License-Identifier: MIT
// The walks of segments from one point, over the nodes of eight.
#pragma once

#include <stdint.h>

#include "trace/index/walk_parts.h"

#if defined(LUMO16_EIGHT_CHILD_NODES)
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/sphere_test.h"

// Segments from one point walk the tree as one: a point's shadow segments,
// and neighbouring pixels' segments from the camera. A node is opened once
// for all of them that reach it, and what its test takes from the point
// alone (the boxes' offsets and margins, the leaves' O - C and c) is worked
// out once. Each segment still meets, with the same arithmetic, every box
// and leaf its own walk would have to.
const int SEGMENTS_AT_ONCE = 8;  // lane_segments takes eight
static_assert(NEAREST_AT_ONCE <= SEGMENTS_AT_ONCE);

// The blockers of up to SEGMENTS_AT_ONCE of a point's shadow segments (bits
// of `lights`; the point's terms in `from`, each segment's direction terms
// in directions[light]), by light; object null where none blocks.
AVX_FUNCTION void point_blockers(const SegmentOrigin &origin, const Vector3f to_light[], const SegmentTerms &from,
                                 const SphereTestTerms directions[], uint32_t lights, IndexedObject blockers[]);
// The nearest hits of up to SEGMENTS_AT_ONCE segments from one point, each
// offered to best[i] (which may hold one already).
AVX_FUNCTION void point_nearest_hits(const RaySegment segments[], const SegmentTerms terms[], int count,
                                     Nearest best[]);
#endif
