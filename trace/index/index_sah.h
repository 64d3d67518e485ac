// The surface area heuristic that shapes the index's tree: where to split
// a node's spheres, and how large a node is. Its boxes are floats, and
// their rounding is free: they only shape the tree, never decide what a
// segment meets.
#pragma once

#include <stdint.h>

#include "trace/index/scene_index.h"

// The number of items that go first by the heuristic, which orders them
// so; 0 when no split parts them.
int32_t sah_split(IndexedObject *items, int32_t count);

// The axis along which the items' centres spread the widest.
int widest_centre_axis(const IndexedObject *items, int32_t count);

// Half the surface of the items' box, by which the fold opens the largest
// nodes first.
float sah_area(const IndexedObject *items, int32_t count);
