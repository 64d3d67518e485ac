// The object list of a small scene (too few spheres for the index), laid
// out for the searches to test two spheres at once: sphere_hit_t's
// arithmetic, operation for operation and in the same order in every lane,
// so every answer is the list walk's to the bit. Only where the vector unit
// rounds as the scalar code does (SSE2 doubles); elsewhere the plain walk.
#pragma once

#include <stdint.h>

#include "scene/scene_model.h"
#include "trace/hit_record.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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
// Of the other objects, this many share their origin's part of the test.
const int32_t MOST_SHARED_OTHERS = 8;

struct ListBatches {
    SphereBatch *spheres;
    int32_t sphere_batches;
    BatchedOther *others;
    int32_t other_count;
    bool built;
};

extern ListBatches list_batches;

// From the object list as it is now, when it has no more spheres than
// MOST_BATCHES hold; frees what an earlier build made.
void build_list_batches();
void free_list_batches();

// The same answers as list_nearest_hit and list_any_hit.
const SceneObject *batched_nearest_hit(RaySegment segment, HitRecord *hit);
const SceneObject *batched_any_hit(RaySegment segment);

// What the tests work out from a segment's origin alone, made once for the
// shadow segments from one shaded point to every light.
struct BatchOrigin {
    bool ready;  // false: not made yet
#if defined(__SSE2__)
    Vector3f origin;
    __m128d o_minus_c[MOST_BATCHES][3];  // per axis, o - c
    __m128d c[MOST_BATCHES];             // sphere_hit_t's c
    double plane_numerators[MOST_SHARED_OTHERS];
#endif
};

// Whether anything meets a segment from `origin->origin`: list_any_hit's
// answer, yes or no. Makes `origin` at the first call.
bool batched_blocked(BatchOrigin *origin, RaySegment segment);
