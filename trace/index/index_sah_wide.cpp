// SPDX-License-Identifier: MIT
// The heuristic's split in AVX's eight-float boxes.
#include "trace/index/index_sah.h"

#if defined(LUMO16_WIDE_INDEX)
// Read before the unit begins, so that their inline functions keep the
// unit every caller has.
#include <math.h>
#include <string.h>

#include "trace/index/lanes.h"
#include "trace/index/sah_boxes.h"
#include "trace/lane_kinds.h"

FOUR_LANE_UNIT
#include "trace/index/sah_search.h"

SahParts sah_split_in_wide_boxes(IndexedObject *items, int32_t count)
{
    return sah_split_with<WideBoxes>(items, count);
}
END_LANE_UNIT
#endif
