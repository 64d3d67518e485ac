#include "trace/hit_search.h"

#include "trace/intersect.h"
#include "trace/scene_index.h"

const SceneObject *list_nearest_hit(RaySegment segment, HitRecord *hit)
{
    const SceneObject *nearest = nullptr;
    HitRecord candidate;
    for (const SceneObject *o = first_object(); o; o = o->next) {
        // Strictly nearer: on a tie the object nearer the list head stays.
        if (intersect_object(*o, segment, &candidate) && (!nearest || candidate.t < hit->t)) {
            nearest = o;
            *hit = candidate;
        }
    }
    return nearest;
}

const SceneObject *list_any_hit(RaySegment segment)
{
    for (const SceneObject *o = first_object(); o; o = o->next) {
        if (intersect_object(*o, segment, nullptr))
            return o;
    }
    return nullptr;
}

const SceneObject *nearest_hit(RaySegment segment, HitRecord *hit)
{
    if (scene_index.node_count > 0 && index_can_answer(segment))
        return index_nearest_hit(segment, hit);
    return list_nearest_hit(segment, hit);
}

const SceneObject *any_hit(RaySegment segment)
{
    if (scene_index.node_count > 0 && index_can_answer(segment))
        return index_any_hit(segment);
    return list_any_hit(segment);
}
