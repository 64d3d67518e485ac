// SPDX-License-Identifier: MIT
// A small scene's searches for one segment over the list's batches: the
// two spheres of a batch in the two lanes of SSE2.
#include "trace/list_batches.h"

#include "trace/intersect.h"

#if defined(__SSE2__)
#include "trace/batch_lanes.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/sphere_lanes.h"

namespace {

using L = TwoLanes;

// Calls met(batch, lane, t) for each sphere the segment meets, in list
// order, until it returns true.
template <typename Met>
inline void for_each_met_sphere(const RaySegment &segment, Met met)
{
    SphereTestTerms terms = sphere_test_terms(segment);
    if (terms.a == 0.0f)
        return;  // a segment of length 0 meets no sphere
    SphereLanesAlong<L> along = sphere_lanes_along<L>(terms);
    PointInPair origin = point_in_pair(segment.origin);
    for (int32_t n = 0; n < list_batches.sphere_batches; ++n) {
        const SphereBatch &b = list_batches.spheres[n];
        float t[BATCH_LANES];
        int lanes = sphere_lanes_hit<L>(batch_from(b, origin), along, batch_live(b), t);
        for (int i = 0; lanes && i < BATCH_LANES; ++i) {
            if ((lanes & (1 << i)) && met(b, i, t[i]))
                return;
        }
    }
}

}  // namespace

const SceneObject *batched_nearest_hit(const RaySegment &segment, HitRecord *hit, const SurfaceMaterial **surface)
{
    BatchedNearest nearest = {nullptr, 0.0f, 0};
    for_each_met_sphere(segment, [&](const SphereBatch &b, int i, float t) {
        consider(&nearest, b.object[i], t, b.order[i]);
        return false;
    });
    float t;
    for (int32_t n = 0; n < list_batches.other_count; ++n) {
        const BatchedOther &o = list_batches.others[n];
        if (object_hit_t(*o.object, segment, &t))
            consider(&nearest, o.object, t, o.order);
    }
    if (nearest.object) {
        object_record(*nearest.object, segment, nearest.t, hit);
        *surface = &nearest.object->material;
    }
    return nearest.object;
}

const SceneObject *batched_any_hit(const RaySegment &segment)
{
    const SceneObject *met = nullptr;
    for_each_met_sphere(segment, [&](const SphereBatch &b, int i, float) {
        met = b.object[i];
        return true;
    });
    if (met)
        return met;
    float t;
    for (int32_t n = 0; n < list_batches.other_count; ++n) {
        if (object_hit_t(*list_batches.others[n].object, segment, &t))
            return list_batches.others[n].object;
    }
    return nullptr;
}

#else  // the plain walk: never asked

const SceneObject *batched_nearest_hit(const RaySegment &, HitRecord *, const SurfaceMaterial **)
{
    return nullptr;
}

const SceneObject *batched_any_hit(const RaySegment &)
{
    return nullptr;
}

#endif
