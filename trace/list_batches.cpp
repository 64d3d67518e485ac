// SPDX-License-Identifier: MIT
#include "trace/list_batches.h"

#include <stdlib.h>

#include "base/checked_alloc.h"
#include "trace/kernels/sphere_test.h"

// Splits the object list into sphere pairs, laid out lane by lane, and a list of everything else.
// Entries point at the scene's own objects and keep their list place, by which ties are settled. A
// build frees the earlier tables first and sets built last, so it stays false when there are too
// many spheres.
ListBatches list_batches;

#if defined(__SSE2__)

void build_list_batches()
{
    free_list_batches();
    int32_t spheres = 0, others = 0;
    for (const SceneObject *o = first_object(); o; o = o->next)
        (o->type == OBJECT_SPHERE ? spheres : others) += 1;
    // Rounds up: 5 spheres take 3 batches, while 17 would take 9 and pass MOST_BATCHES.
    int32_t batches = (spheres + BATCH_LANES - 1) / BATCH_LANES;
    if (batches > MOST_BATCHES)
        return;  // the plain walk
    list_batches.sphere_batches = batches;
    if (list_batches.sphere_batches > 0) {
        long bytes = (long)list_batches.sphere_batches * (long)sizeof(SphereBatch);
        list_batches.spheres = (SphereBatch *)checked_alloc(bytes);
        for (int32_t i = 0; i < list_batches.sphere_batches; ++i)
            list_batches.spheres[i] = SphereBatch{};
    }
    if (others > 0)
        list_batches.others = (BatchedOther *)checked_alloc((long)others * (long)sizeof(BatchedOther));
    int32_t order = 0, lane = 0;
    for (const SceneObject *o = first_object(); o; o = o->next, ++order) {
        if (o->type != OBJECT_SPHERE) {
            list_batches.others[list_batches.other_count++] = {o, order};
            continue;
        }
        // lane counts spheres only, order every object: the fifth sphere (lane 4) goes to batch 2,
        // lane 0.
        SphereBatch &b = list_batches.spheres[lane / BATCH_LANES];
        int i = lane++ % BATCH_LANES;
        const SphereGeometry &s = o->sphere;
        b.cx[i] = s.center.x;
        b.cy[i] = s.center.y;
        b.cz[i] = s.center.z;
        b.centre_squares[i] = centre_squares(s);
        b.radius[i] = s.radius;
        b.radius_squares[i] = (double)s.radius * s.radius;
        b.object[i] = o;
        b.order[i] = order;
    }
    list_batches.built = true;
}

#else  // no vector unit that rounds as the scalar code: the plain walk

void build_list_batches() {}

#endif

void free_list_batches()
{
    free(list_batches.spheres);
    free(list_batches.others);
    // Also clears the counts and built, so a repeated call frees only null pointers.
    list_batches = {};
}
