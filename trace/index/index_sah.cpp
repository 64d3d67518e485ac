// SPDX-License-Identifier: MIT
#include "trace/index/index_sah.h"

#include "trace/index/sah_search.h"
#include "trace/lane_forms.h"
#include "trace/unit_forms.h"

// Binds the split search to plain float-lane boxes; sah_split goes through the lane-form table
// under SSE2 and straight to that binding otherwise.
SahParts sah_split_in_float_lanes(IndexedObject *items, int32_t count)
{
    return sah_split_with<LaneBoxes>(items, count);
}

SahParts sah_split(IndexedObject *items, int32_t count)
{
#if defined(__SSE2__)
    return lane_forms.sah_split(items, count);
#else
    return sah_split_in_float_lanes(items, count);
#endif
}

// Ties keep the lower axis, so coinciding centres give 0.
int widest_centre_axis(const IndexedObject *items, int32_t count)
{
    return centre_binning<LaneBoxes>(items, count).widest;
}

float sah_area(const IndexedObject *items, int32_t count)
{
    // A unit sphere at the origin has sides of 2, giving 4 + 4 + 4 = 12.
    return LaneBoxes::half_area(sah_box_of<LaneBoxes>(items, count));
}
