// SPDX-License-Identifier: MIT
// The lane forms in the four double lanes of AVX.
#include "trace/lane_forms.h"

#if defined(__SSE2__)
// Read before the unit begins, so that their inline functions keep the
// unit every caller has.
#include "trace/intersect.h"
#include "trace/lane_kinds.h"

FOUR_LANE_UNIT
#include "trace/light_lanes.h"
#include "trace/packet_search.h"

void packet_nearest_in_four(const RaySegment s[FourLanes::COUNT], BatchedNearest nearest[FourLanes::COUNT])
{
    packet_nearest<FourLanes>(s, nearest);
}

int packet_blocked_in_four(const LaneSegments &columns)
{
    return packet_blocked(packet_columns<FourLanes>(columns));
}

void light_terms_in_four(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    lights_in_lanes<FourLanes>(m, hit, terms);
}

void points_in_four(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                    LightTerms *const terms[], LaneSegments *shadows)
{
    points_in_lanes<FourLanes>(points, m, hit, terms, shadows);
}
END_LANE_UNIT
#endif
