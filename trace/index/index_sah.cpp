// SPDX-License-Identifier: MIT
#include "trace/index/index_sah.h"

#include "trace/exact_lanes.h"
#include "trace/index/sah_search.h"

SahParts sah_split(IndexedObject *items, int32_t count)
{
#if defined(LUMO16_WIDE_INDEX)
    if (wide_lanes)
        return sah_split_in_wide_boxes(items, count);
#endif
    return sah_split_with<LaneBoxes>(items, count);
}

int widest_centre_axis(const IndexedObject *items, int32_t count)
{
    return centre_binning<LaneBoxes>(items, count).widest;
}

float sah_area(const IndexedObject *items, int32_t count)
{
    return LaneBoxes::half_area(sah_box_of<LaneBoxes>(items, count));
}
