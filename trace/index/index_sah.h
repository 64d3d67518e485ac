// SPDX-License-Identifier: MIT
// The surface area heuristic that shapes the index's tree: where to split
// a node's spheres, and how large a node is. Its boxes are floats, and
// their rounding is free: they only shape the tree, never decide what a
// segment meets.
#pragma once

#include <stdint.h>

#include "trace/index/scene_index.h"

// A split by the heuristic, which orders the items so: how many go first
// (0 when no split parts them), and half the surface of each part's box.
struct SahParts {
    int32_t first;
    float area[2];
};

// (In the form the table of lane forms chose: see unit_forms.h.)
SahParts sah_split(IndexedObject *items, int32_t count);

// The axis along which the items' centres spread the widest.
int widest_centre_axis(const IndexedObject *items, int32_t count);

// Half the surface of the items' box, by which the fold opens the largest
// nodes first.
float sah_area(const IndexedObject *items, int32_t count);
