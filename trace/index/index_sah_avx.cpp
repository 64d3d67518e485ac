// SPDX-License-Identifier: MIT
// The heuristic's split in AVX's eight-float boxes.
#include "trace/index/index_sah.h"

#if defined(LUMO16_EIGHT_CHILD_NODES)
// Read before the unit begins, so that their inline functions keep the
// unit every caller has.
#include <math.h>
#include <string.h>

#include "trace/index/float_lanes.h"
#include "trace/index/sah_boxes.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/unit_forms.h"

AVX_UNIT
#include "trace/index/sah_search.h"

SahParts sah_split_in_avx_boxes(IndexedObject *items, int32_t count)
{
    return sah_split_with<AvxBoxes>(items, count);
}
END_UNIT
#endif
