// SPDX-License-Identifier: MIT
// Segments laid out for the lanes: a column of doubles per coordinate, the
// way a packet's segments (packet_search.h) and the shadow segments of
// points side by side (light_lanes.h, shade.cpp) go in and out of the lane
// forms.
#pragma once

#include "base/vector.h"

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
