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

// Whether the searches of a small scene go by packets: its batches are
// built and the four-lane form may be used. Never where the vector unit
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

// Segments as columns of doubles, each a float's value: lane k of
// origin[a] is axis a of segment k's origin. As many as the widest packet
// holds.
const int MOST_PACKET_LANES = 8;
struct LaneSegments {
    alignas(64) double origin[3][MOST_PACKET_LANES];
    alignas(64) double dir[3][MOST_PACKET_LANES];
};

// Segment k of the columns (exact: each holds a float's value), and s
// put there.
inline RaySegment column_segment(const LaneSegments &c, int k)
{
    return {{(float)c.origin[0][k], (float)c.origin[1][k], (float)c.origin[2][k]},
            {(float)c.dir[0][k], (float)c.dir[1][k], (float)c.dir[2][k]}};
}

inline void set_column_segment(LaneSegments *c, int k, const RaySegment &s)
{
    const Vector3f *ends[2] = {&s.origin, &s.dir};
    double(*columns[2])[MOST_PACKET_LANES] = {c->origin, c->dir};
    for (int e = 0; e < 2; ++e) {
        columns[e][0][k] = ends[e]->x;
        columns[e][1][k] = ends[e]->y;
        columns[e][2][k] = ends[e]->z;
    }
}

// How many segments a packet holds: eight with AVX-512, four with AVX.
// Only where list_packets_serve().
int packet_lanes();

// batched_any_hit's answers for the first packet_lanes() segments of
// `columns`, as lane bits: bit k set when anything meets segment k.
int packet_blocked_columns(const LaneSegments &columns);
