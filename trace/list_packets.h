// SPDX-License-Identifier: MIT
// A small scene's searches for several segments at once: the segments in
// the four double lanes of AVX or the eight of AVX-512, each sphere of the
// batches tried on all of them together, in each lane sphere_hit_t's
// operations in its order (and plane_hit_t's for the planes). The answers
// are batched_nearest_hit's and batched_any_hit's to the bit. Without AVX,
// and where the vector unit does not round as the scalar code, the
// segments go one by one.
#pragma once

#include "scene/scene_model.h"
#include "trace/hit_record.h"
#include "trace/kernels/lane_segments.h"

// Whether the searches of a small scene go by packets: its batches are
// built and the table of lane forms has packets (AVX). Never where the vector unit
// does not round as the scalar code: there the compiler leaves out all
// that serves them (DOS has 64 KiB for code and data).
#if defined(__SSE2__)
bool list_packets_serve();
#else
constexpr bool list_packets_serve()
{
    return false;
}
#endif

// batched_nearest_hit's answers for segments[i], i below count: found[i],
// hits[i] and surfaces[i].
void packet_nearest_hits(const RaySegment segments[], int count, HitRecord hits[], const SceneObject *found[],
                         const SurfaceMaterial *surfaces[]);

// How many segments a packet holds: eight with AVX-512, four with AVX.
// Only where list_packets_serve().
int packet_lanes();

// batched_any_hit's answers for the first packet_lanes() segments of
// `columns`, as lane bits: bit k set when anything meets segment k.
int packet_blocked_columns(const LaneSegments &columns);
