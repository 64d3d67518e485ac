// SPDX-License-Identifier: MIT
// The searches and light terms written once for the lane kinds, at each
// width: four_lane_forms.cpp, compiled for AVX, and eight_lane_forms.cpp,
// for AVX-512F. Each is called only where its unit is there (wide_lanes,
// eight_lanes).
#pragma once

#if defined(__SSE2__)
#include "trace/lane_kinds.h"
#include "trace/light_terms.h"
#include "trace/list_batches.h"
#include "trace/list_packets.h"

// The list's nearest for each segment of s, a lane each.
void packet_nearest_in_four(const RaySegment s[FourLanes::COUNT], BatchedNearest nearest[FourLanes::COUNT]);
void packet_nearest_in_eight(const RaySegment s[EightLanes::COUNT], BatchedNearest nearest[EightLanes::COUNT]);

// Which of the segments of `columns` anything meets, as lane bits.
int packet_blocked_in_four(const LaneSegments &columns);
int packet_blocked_in_eight(const LaneSegments &columns);

// light_terms, the lights in the lanes.
void light_terms_in_four(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);
void light_terms_in_eight(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);

// The light terms of up to two (four) points with one or two lights, side
// by side, their shadow segments in *shadows.
void points_in_four(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                    LightTerms *const terms[], LaneSegments *shadows);
void points_in_eight(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                     LightTerms *const terms[], LaneSegments *shadows);
#endif
