// SPDX-License-Identifier: MIT
// The lane forms in the four double lanes of AVX.
#include "trace/unit_forms.h"

#if defined(__SSE2__)
// Read before the unit begins, so that their inline functions keep the
// instruction set every caller has.
#include "trace/intersect.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/lane_segments.h"
#include "trace/list_batches.h"

AVX_UNIT
#include "trace/kernels/light_lanes.h"
#include "trace/packet_search.h"
#include "trace/point_shadows.h"

void packet_nearest_in_four(const RaySegment s[], BatchedNearest nearest[])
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

uint32_t point_shadows_in_four(Vector3f point, const Vector3f to_light[], uint32_t wanted)
{
    return point_lights_blocked<FourLanes>(point, to_light, wanted);
}
END_UNIT
#endif
