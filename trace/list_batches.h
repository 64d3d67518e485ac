// SPDX-License-Identifier: MIT
// The object list of a small scene (too few spheres for the index), laid
// out for the searches to test two spheres at once (kernels/sphere_lanes.h
// in the two lanes of SSE2), so every answer is the list walk's to the bit.
// Only where the vector unit rounds as the scalar code does (SSE2
// doubles); elsewhere the plain walk.
#pragma once

#include <stdint.h>

#include "scene/scene_model.h"
#include "trace/hit_record.h"

#if defined(__SSE2__)
constexpr bool LIST_BATCHES_EXACT = true;
#else
constexpr bool LIST_BATCHES_EXACT = false;
#endif

const int BATCH_LANES = 2;  // the doubles of one SSE2 register

// Two spheres of the list, lane by lane; a lane without one has radius 0,
// which meets nothing.
struct SphereBatch {
    alignas(16) double cx[BATCH_LANES];
    alignas(16) double cy[BATCH_LANES];
    alignas(16) double cz[BATCH_LANES];
    alignas(16) double centre_squares[BATCH_LANES];  // cx*cx + cy*cy + cz*cz, in that order
    alignas(16) double radius[BATCH_LANES];
    alignas(16) double radius_squares[BATCH_LANES];  // r*r in double
    const SceneObject *object[BATCH_LANES];
    int32_t order[BATCH_LANES];  // place in the list: ties go to the lower
};

// Whatever is not a sphere, tested one by one as the list walk does.
struct BatchedOther {
    const SceneObject *object;
    int32_t order;
};

// Batches are made for a few spheres only: more go to the index.
const int32_t MOST_BATCHES = 8;

struct ListBatches {
    SphereBatch *spheres;
    int32_t sphere_batches;
    BatchedOther *others;
    int32_t other_count;
    bool built;
};

extern ListBatches list_batches;

// The nearest hit so far of a search over the batches.
struct BatchedNearest {
    const SceneObject *object;
    float t;
    int32_t order;
};

// The list walk's choice whatever the order of the tries: the smaller t,
// and on a tie the object nearer the list head.
inline void consider(BatchedNearest *nearest, const SceneObject *object, float t, int32_t order)
{
    if (!nearest->object || t < nearest->t || (t == nearest->t && order < nearest->order))
        *nearest = {object, t, order};
}

// From the object list as it is now, when it has no more spheres than
// MOST_BATCHES hold; frees what an earlier build made.
void build_list_batches();
void free_list_batches();

// The same answers as list_nearest_hit and list_any_hit.
const SceneObject *batched_nearest_hit(const RaySegment &segment, HitRecord *hit, const SurfaceMaterial **surface);
const SceneObject *batched_any_hit(const RaySegment &segment);

// (list_search.cpp.) A point's shadow segments over the batches are
// point_shadows.h's.
