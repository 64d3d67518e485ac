// SPDX-License-Identifier: MIT
// A small scene's shadow segments from one shaded point over the list's
// batches, the lights in the lanes of a lane kind: list_any_hit's answers,
// as bits, with the point's share of each test (a sphere's O - C and c, a
// plane's numerator) worked out once for all of its lights.
//
// Included by each instruction set's own file, inside its unit, with the
// headers below read before it begins (see kernels/lane_kinds.h).
#pragma once

#if defined(__SSE2__)
#include <stdint.h>

#include "trace/batch_lanes.h"
#include "trace/intersect.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/plane_lanes.h"
#include "trace/kernels/sphere_lanes.h"
#include "trace/list_batches.h"

namespace {

// Holds as many planes as there may be spheres; more are tested whole.
const int32_t MOST_SHARED_PLANES = MOST_BATCHES * BATCH_LANES;

// The point's share, the same in every lane.
template <class L>
struct PointShare {
    Vector3f point;
    SphereLanesFrom<L> spheres[MOST_BATCHES * BATCH_LANES];
    int32_t sphere_count;  // those of radius other than 0
    PlaneLanes<L> planes[MOST_SHARED_PLANES];
    typename L::Real numerators[MOST_SHARED_PLANES];
    int32_t plane_count;
    int32_t shared_others;  // the others from here on are tested whole
};

// A batch's two spheres from the point, in the two lanes of SSE2: each
// lane's O - C and c, to be spread over L's lanes.
struct BatchFromPoint {
    alignas(16) double offset[3][BATCH_LANES];
    alignas(16) double cc[BATCH_LANES];
};

BatchFromPoint batch_from_point(const SphereBatch &b, const PointInPair &point)
{
    SphereLanesFrom<TwoLanes> from = batch_from(b, point);
    BatchFromPoint out;
    for (int k = 0; k < 3; ++k)
        TwoLanes::store(out.offset[k], from.offset[k]);
    TwoLanes::store(out.cc, from.cc);
    return out;
}

template <class L>
void share_of_point(Vector3f point, PointShare<L> *share)
{
    share->point = point;
    share->sphere_count = 0;
    PointInPair pair = point_in_pair(point);
    for (int32_t n = 0; n < list_batches.sphere_batches; ++n) {
        const SphereBatch &b = list_batches.spheres[n];
        BatchFromPoint from = batch_from_point(b, pair);
        for (int i = 0; i < BATCH_LANES; ++i) {
            if (b.radius[i] == 0.0)
                continue;  // meets nothing
            SphereLanesFrom<L> &s = share->spheres[share->sphere_count++];
            for (int k = 0; k < 3; ++k)
                s.offset[k] = L::all(from.offset[k][i]);
            s.cc = L::all(from.cc[i]);
        }
    }
    // The leading planes of the others (all of them, as a rule).
    share->plane_count = 0;
    int32_t n = 0;
    for (; n < list_batches.other_count && share->plane_count < MOST_SHARED_PLANES; ++n) {
        const SceneObject &other = *list_batches.others[n].object;
        if (other.type != OBJECT_PLANE)
            break;
        share->planes[share->plane_count] = plane_lanes<L>(other.plane);
        share->numerators[share->plane_count++] = L::all(plane_numerator(other.plane, point));
    }
    share->shared_others = n;
}

// What the others past the point's share meet, tested whole, lane by lane:
// `met` with the bits of the lanes they block added.
template <class L>
int others_met(const PointShare<L> &share, const Vector3f *const dir[], int met)
{
    const int EVERY_LANE = (1 << L::COUNT) - 1;
    float t;
    for (int32_t n = share.shared_others; n < list_batches.other_count && met != EVERY_LANE; ++n) {
        const SceneObject &other = *list_batches.others[n].object;
        for (int i = 0; i < L::COUNT; ++i)
            met |= object_hit_t(other, {share.point, *dir[i]}, &t) << i;
    }
    return met;
}

// Which of L::COUNT segments from the point something meets, as lane bits.
template <class L>
int lanes_blocked(const PointShare<L> &share, const Vector3f *const dir[L::COUNT])
{
    const int EVERY_LANE = (1 << L::COUNT) - 1;
    const typename L::Real d[3] = {L::widened([&](int k) { return dir[k]->x; }),
                                   L::widened([&](int k) { return dir[k]->y; }),
                                   L::widened([&](int k) { return dir[k]->z; })};
    SphereLanesAlong<L> along = sphere_lanes_along<L>(d);
    int reaching = sphere_lanes_reaching(along);
    int met = 0;
    for (int32_t n = 0; n < share.sphere_count; ++n) {
        met |= sphere_lanes_hit<L>(share.spheres[n], along, reaching, nullptr);
        if (met == EVERY_LANE)
            return met;
    }
    for (int32_t n = 0; n < share.plane_count; ++n) {
        met |= plane_lanes_hit<L>(share.planes[n], share.numerators[n], d, nullptr);
        if (met == EVERY_LANE)
            return met;
    }
    return others_met(share, dir, met);
}

// The lowest `lanes` lights of *wanted, taken off it (the last one fills
// the lanes left), and the directions to them.
inline void take_group(uint32_t *wanted, const Vector3f to_light[], int lanes, int light[], const Vector3f *dir[])
{
    for (int i = 0; i < lanes; ++i) {
        light[i] = *wanted ? __builtin_ctz(*wanted) : light[i - 1];
        *wanted &= *wanted - 1;
        dir[i] = &to_light[light[i]];
    }
}

// A group's lane bits as bits of its lights.
inline uint32_t lights_met(int met, const int light[], int lanes)
{
    uint32_t bits = 0;
    for (int i = 0; i < lanes; ++i)
        bits |= (uint32_t)(met >> i & 1) << light[i];
    return bits;
}

// Which of the segments from `point` along to_light[i], for the bits i of
// `wanted` (one at least), something meets.
template <class L>
uint32_t point_lights_blocked(Vector3f point, const Vector3f to_light[], uint32_t wanted)
{
    PointShare<L> share;
    share_of_point(point, &share);
    uint32_t blocked = 0;
    while (wanted) {
        int light[L::COUNT];
        const Vector3f *dir[L::COUNT];
        take_group(&wanted, to_light, L::COUNT, light, dir);
        blocked |= lights_met(lanes_blocked(share, dir), light, L::COUNT);
    }
    return blocked;
}

}  // namespace
#endif
