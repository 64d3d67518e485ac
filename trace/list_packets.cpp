// SPDX-License-Identifier: MIT
#include "trace/list_packets.h"

#include "trace/intersect.h"
#include "trace/lane_forms.h"
#include "trace/list_batches.h"

#if defined(__SSE2__)

// Runs searches in packets through the lane_forms table, whose packet_lanes sets the width.
// Without SSE2 the segments go singly through the batched searches, with a width of 1.
bool list_packets_serve()
{
    return list_batches.built && lane_forms.packet_lanes > 0;
}

int packet_lanes()
{
    return lane_forms.packet_lanes;
}

int packet_blocked_columns(const LaneSegments &columns)
{
    return lane_forms.packet_blocked(columns);
}

void packet_nearest_hits(const RaySegment segments[], int count, HitRecord hits[], const SceneObject *found[],
                         const SurfaceMaterial *surfaces[])
{
    // Must be above 0, as list_packets_serve() checks: at 0 the loop would never advance.
    int lanes = packet_lanes();
    for (int first = 0; first < count; first += lanes) {
        // A short last packet repeats its last segment in the lanes left.
        int filled = count - first < lanes ? count - first : lanes;
        // With 6 segments and 4 lanes, the second packet holds segments 4, 5, 5, 5 and filled is
        // 2.
        RaySegment s[MOST_PACKET_LANES];
        for (int k = 0; k < lanes; ++k)
            s[k] = segments[first + (k < filled ? k : filled - 1)];
        BatchedNearest nearest[MOST_PACKET_LANES];
        lane_forms.packet_nearest(s, nearest);
        // Repeated lanes are dropped here, so nothing is written past count.
        for (int k = 0; k < filled; ++k) {
            const BatchedNearest &n = nearest[k];
            found[first + k] = n.object;
            // On a miss found is null, and the hit and surface entries are left as they were.
            if (n.object) {
                object_record(*n.object, s[k], n.t, &hits[first + k]);
                surfaces[first + k] = &n.object->material;
            }
        }
    }
}

#else  // one by one

void packet_nearest_hits(const RaySegment segments[], int count, HitRecord hits[], const SceneObject *found[],
                         const SurfaceMaterial *surfaces[])
{
    for (int i = 0; i < count; ++i)
        found[i] = batched_nearest_hit(segments[i], &hits[i], &surfaces[i]);
}

int packet_lanes()
{
    return 1;
}

int packet_blocked_columns(const LaneSegments &columns)
{
    // A width of 1 means only column 0 is tested, giving bit 0.
    return batched_any_hit(column_segment(columns, 0)) != nullptr;
}

#endif
