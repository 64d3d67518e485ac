// SPDX-License-Identifier: MIT
// The two searches of the tracer over the whole scene: the nearest hit of a
// segment, and whether anything at all blocks it.
#pragma once

#include "scene/scene_model.h"
#include "trace/hit_record.h"
#include "trace/index/scene_index.h"
#include "trace/list_batches.h"
#include "trace/screen_tiles.h"

// The object with the smallest t, ties to the one nearer the list head, its
// record in `hit` and in *surface the material to shade it with (the
// index's copy beside its numbers, or the object's own); null when nothing
// is met.
const SceneObject *nearest_hit(const RaySegment &segment, HitRecord *hit, const SurfaceMaterial **surface);

inline const SceneObject *nearest_hit(const RaySegment &segment, HitRecord *hit)
{
    const SurfaceMaterial *surface;
    return nearest_hit(segment, hit, &surface);
}

// nearest_hit's answers for up to NEAREST_AT_ONCE segments, found[i],
// hits[i] and surfaces[i] for segments[i]; the index walks for them as one
// where they leave one point.
void nearest_hits(const RaySegment segments[], int count, HitRecord hits[], const SceneObject *found[],
                  const SurfaceMaterial *surfaces[]);
// nearest_hits for primary segments of one screen tile (null: not known):
// its list alone is searched where it is short enough to beat the others.
void primary_nearest_hits(const RaySegment segments[], int count, const ObjectRun *tile, HitRecord hits[],
                          const SceneObject *found[], const SurfaceMaterial *surfaces[]);
// After the index: the screen's tiles, and the lights' cells where they
// pay; the tiles of a large scene built on `threads`, where given.
void build_search_buffers(const BuildThreads *threads = nullptr);
// Some object that the segment meets, or null: which one is not defined.
const SceneObject *any_hit(const RaySegment &segment);
// True when some object meets the segment from a point to light number
// `light` (t = 1 at the light). The same answer as any_hit; the index
// tries first what blocked that light last time.
bool light_blocked(const RaySegment &shadow, int16_t light);
// The same for the lights of one shaded point, as bits: bit i for the
// segment from `point` along to_light[i], for each bit i of `wanted`.
uint32_t lights_blocked(Vector3f point, const Vector3f to_light[], uint32_t wanted);

// The same by walking the whole list: what the index must always agree with.
// (with `surface`, the object's material there too). With a run, the walk
// goes over its objects alone: the same answer for a screen tile's primary
// segments, and (list_any_hit) for a light cell's shadow segments.
const SceneObject *list_nearest_hit(const RaySegment &segment, HitRecord *hit,
                                    const SurfaceMaterial **surface = nullptr, const ObjectRun *run = nullptr);
const SceneObject *list_any_hit(const RaySegment &segment, const ObjectRun *run = nullptr);
