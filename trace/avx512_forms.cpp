// SPDX-License-Identifier: MIT
// The lane forms in the eight double lanes of AVX-512F.
#include "trace/unit_forms.h"

#if defined(__SSE2__)
// Read before the unit begins, so that their inline functions keep the
// instruction set every caller has.
#include "trace/intersect.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/lane_segments.h"
#include "trace/list_batches.h"

AVX512_UNIT
#include "trace/kernels/light_lanes.h"
#include "trace/packet_search.h"

void packet_nearest_in_eight(const RaySegment s[], BatchedNearest nearest[])
{
    packet_nearest<EightLanes>(s, nearest);
}

int packet_blocked_in_eight(const LaneSegments &columns)
{
    return packet_blocked(packet_columns<EightLanes>(columns));
}

void light_terms_in_eight(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    lights_in_lanes<EightLanes>(m, hit, terms);
}

void points_in_eight(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                     LightTerms *const terms[], LaneSegments *shadows)
{
    points_in_lanes<EightLanes>(points, m, hit, terms, shadows);
}
END_UNIT
#endif
