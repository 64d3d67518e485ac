// An exact spatial index over the scene's spheres: a bounding volume
// hierarchy whose answers are those of the plain walk of the object list,
// to the bit. Planes, and spheres whose numbers are too large to bound
// safely, stay outside it and are tested every time.
#pragma once

#include <stdint.h>

#include "scene/scene_model.h"
#include "trace/vector.h"

struct IndexedObject {
    const SceneObject *object;
    int32_t order;  // position in the object list: ties go to the lower
};

struct IndexNode {
    float centre[3];  // the box of the spheres' balls below this node
    float half[3];    // (rounded outward: small nodes keep the cache warm)
    float fixed_margin;  // the part of the error margin that is the node's own
    int32_t first;     // leaf: first sphere; inner node: the second child
    int16_t count;     // leaf: number of spheres; inner node: 0
    int16_t axis;      // inner node: the axis it was split along
};

struct SceneIndex {
    IndexNode *nodes;
    int32_t node_count;
    IndexedObject *spheres;  // in leaf order
    int32_t sphere_count;
    IndexedObject *others;   // in list order
    int32_t other_count;
    const SceneObject *last_blocker[MAX_LIGHTS];  // per light, see light_blocked
};

extern SceneIndex scene_index;  // node_count 0: not built

// Builds the index from the object list; called once, after reading.
void build_scene_index();
// Gives its memory back (for tests that read one scene after another).
void free_scene_index();

// Whether the index may answer for this segment; otherwise the list walk
// must (non-finite or huge numbers, or a segment too short to bound).
bool index_can_answer(RaySegment segment);

const SceneObject *index_nearest_hit(RaySegment segment, HitRecord *hit);
const SceneObject *index_any_hit(RaySegment segment);
