// SPDX-License-Identifier: MIT
#include "trace/hit_search.h"

#include "trace/intersect.h"
#include "trace/index/scene_index.h"
#include "trace/lane_forms.h"
#include "trace/light_cells.h"
#include "trace/list_batches.h"
#include "trace/list_packets.h"

// The first object of a walk and the one after o: along the list, or
// along a run's objects.
static inline const SceneObject *first_walked(const ObjectRun *run)
{
    if (!run)
        return first_object();
    return run->count > 0 ? run->objects[0] : nullptr;
}

static inline const SceneObject *next_walked(const SceneObject *o, const ObjectRun *run, int32_t *i)
{
    if (!run)
        return o->next;
    return ++*i < run->count ? run->objects[*i] : nullptr;
}

// On DOS the walks take their tests inline: GCC calls them otherwise,
// which costs a small scene's render some 6 per cent there.
#if defined(LUMO16_TARGET_DOS)
#define INLINE_TESTS __attribute__((flatten))
#else
#define INLINE_TESTS
#endif

// The record is made for the winner alone: it follows from its t.
INLINE_TESTS const SceneObject *list_nearest_hit(const RaySegment &segment, HitRecord *hit,
                                                 const SurfaceMaterial **surface, const ObjectRun *run)
{
    const SceneObject *nearest = nullptr;
    float nearest_t = 0;
    float t;
    const SphereTestTerms terms = sphere_test_terms(segment);
    int32_t i = 0;
    for (const SceneObject *o = first_walked(run); o; o = next_walked(o, run, &i)) {
        // Strictly nearer: on a tie the object nearer the list head stays.
        if (object_hit_t(*o, segment, terms, &t) && (!nearest || t < nearest_t)) {
            nearest = o;
            nearest_t = t;
        }
    }
    if (nearest) {
        object_record(*nearest, segment, nearest_t, hit);
        if (surface)
            *surface = &nearest->material;
    }
    return nearest;
}

INLINE_TESTS const SceneObject *list_any_hit(const RaySegment &segment, const ObjectRun *run)
{
    float t;
    const SphereTestTerms terms = sphere_test_terms(segment);
    int32_t i = 0;
    for (const SceneObject *o = first_walked(run); o; o = next_walked(o, run, &i)) {
        if (object_hit_t(*o, segment, terms, &t))
            return o;
    }
    return nullptr;
}

const SceneObject *nearest_hit(const RaySegment &segment, HitRecord *hit, const SurfaceMaterial **surface)
{
    if (index_answers(segment))
        return index_nearest_hit(segment, hit, surface);
    if (list_batches.built)
        return batched_nearest_hit(segment, hit, surface);
    return list_nearest_hit(segment, hit, surface);
}

void nearest_hits(const RaySegment segments[], int count, HitRecord hits[], const SceneObject *found[],
                  const SurfaceMaterial *surfaces[])
{
    if constexpr (NEAREST_AT_ONCE == 1) {  // one walk at a time
        for (int i = 0; i < count; ++i)
            found[i] = nearest_hit(segments[i], &hits[i], &surfaces[i]);
        return;
    }
    if (list_packets_serve()) {
        packet_nearest_hits(segments, count, hits, found, surfaces);
        return;
    }
    RaySegment indexed[NEAREST_AT_ONCE];
    int place[NEAREST_AT_ONCE];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (index_answers(segments[i])) {
            indexed[n] = segments[i];
            place[n++] = i;
        } else {
            found[i] = nearest_hit(segments[i], &hits[i], &surfaces[i]);
        }
    }
    if (n == 0)
        return;
    HitRecord indexed_hits[NEAREST_AT_ONCE];
    const SceneObject *indexed_found[NEAREST_AT_ONCE];
    const SurfaceMaterial *indexed_surfaces[NEAREST_AT_ONCE];
    index_nearest_hits(indexed, n, indexed_hits, indexed_found, indexed_surfaces);
    for (int k = 0; k < n; ++k) {
        found[place[k]] = indexed_found[k];
        hits[place[k]] = indexed_hits[k];
        surfaces[place[k]] = indexed_surfaces[k];
    }
}

// A run (a tile's, a light cell's) beats the index and the batches up to
// this long, and the plain walk of the whole list at any length; the
// packets beat it. On the x87 a sphere test costs about what a node's
// walk does.
const int32_t RUN_LIST_MOST = LIST_BATCHES_EXACT ? 4 : 16;

// Where the vector unit rounds as the scalar code (SSE2), the batches and
// the index's lanes with its blocker cache beat a cell's walk: the lights'
// cells are built only elsewhere (the x87, WebAssembly, arm64). Below a
// few objects the lookup costs what it saves; above a few hundred the
// build costs more than the cells' short lists save, and few are short.
const int32_t LIGHT_BUFFER_FEWEST = 4;
const int32_t LIGHT_BUFFER_MOST = 256;

void build_search_buffers(const BuildThreads *threads)
{
    build_screen_tiles(TILE_MARGINS, threads);
    int32_t objects = count_objects();
    if (!LIST_BATCHES_EXACT && objects >= LIGHT_BUFFER_FEWEST && objects <= LIGHT_BUFFER_MOST)
        build_light_buffers();
}

static bool tile_serves(const ObjectRun *tile)
{
    if (!tile || list_packets_serve())
        return false;
    return tile->count <= RUN_LIST_MOST || (scene_index.node_count == 0 && !list_batches.built);
}

void primary_nearest_hits(const RaySegment segments[], int count, const ObjectRun *tile, HitRecord hits[],
                          const SceneObject *found[], const SurfaceMaterial *surfaces[])
{
    bool by_tile = tile_serves(tile);
    // One walk at a time, chosen here: on DOS, through nearest_hits, the
    // same answers take 160 bytes more of the segment.
    if constexpr (NEAREST_AT_ONCE == 1) {
        for (int i = 0; i < count; ++i)
            found[i] = by_tile ? list_nearest_hit(segments[i], &hits[i], &surfaces[i], tile)
                               : nearest_hit(segments[i], &hits[i], &surfaces[i]);
        return;
    }
    if (!by_tile) {
        nearest_hits(segments, count, hits, found, surfaces);
        return;
    }
    for (int i = 0; i < count; ++i)
        found[i] = list_nearest_hit(segments[i], &hits[i], &surfaces[i], tile);
}

const SceneObject *any_hit(const RaySegment &segment)
{
    if (index_answers(segment))
        return index_any_hit(segment);
    if (list_batches.built)
        return batched_any_hit(segment);
    return list_any_hit(segment);
}

// A scene without an index, and without the batches: objects outer, lights
// inner, so that what an object's test takes from the point alone (a
// sphere's c, a plane's numerator) is worked out once for all the point's
// lights. Each light's answer is the list walk's: whether any object
// blocks its segment.
INLINE_TESTS static uint32_t list_lights_blocked(Vector3f point, const Vector3f to_light[], uint32_t wanted)
{
    SphereTestTerms terms[MAX_LIGHTS];
    for (uint32_t left = wanted; left; left &= left - 1) {
        int16_t i = (int16_t)__builtin_ctz(left);
        terms[i] = sphere_test_terms({point, to_light[i]});
    }
    uint32_t open = wanted;  // not yet found blocked
    for (const SceneObject *o = first_object(); o && open; o = o->next)
        open &= ~lights_met_by(*o, point, to_light, terms, open);
    return wanted & ~open;
}

// The lights of `wanted` whose cells answer, tested over them alone, as
// bits in *answered; returns those found blocked.
static uint32_t lights_blocked_in_cells(Vector3f point, const Vector3f to_light[], uint32_t wanted,
                                        uint32_t *answered)
{
    bool plain = scene_index.node_count == 0 && !list_batches.built;
    uint32_t blocked = 0;
    *answered = 0;
    for (uint32_t left = wanted; left; left &= left - 1) {
        int16_t i = (int16_t)__builtin_ctz(left);
        ObjectRun cell;
        if (!light_cell_of(i, to_light[i], &cell) || (!plain && cell.count > RUN_LIST_MOST))
            continue;
        *answered |= 1u << i;
        if (cell.count > 0 && list_any_hit({point, to_light[i]}, &cell))
            blocked |= 1u << i;
    }
    return blocked;
}

// The searches of the whole scene.
static uint32_t lights_blocked_elsewhere(Vector3f point, const Vector3f to_light[], uint32_t wanted)
{
    // Small scenes have no index: their lights are tested two at a time.
    if (list_batches.built)
        return batched_lights_blocked(point, to_light, wanted);
    if (scene_index.node_count == 0)
        return list_lights_blocked(point, to_light, wanted);
    // The index answers for the lights at once; a segment it cannot bound
    // takes the list walk.
    uint32_t indexed = 0, blocked = 0;
    bool from_bounded = index_bounds_all(point);
    for (uint32_t left = wanted; left; left &= left - 1) {
        int16_t i = (int16_t)__builtin_ctz(left);
        if (from_bounded && index_can_follow(to_light[i]))
            indexed |= 1u << i;
        else if (list_any_hit({point, to_light[i]}))
            blocked |= 1u << i;
    }
    return blocked | index_lights_blocked(point, to_light, indexed);
}

uint32_t lights_blocked(Vector3f point, const Vector3f to_light[], uint32_t wanted)
{
    uint32_t answered = 0, by_cells = 0;
    if (light_buffers.built) {
        by_cells = lights_blocked_in_cells(point, to_light, wanted, &answered);
        wanted &= ~answered;
        if (!wanted)
            return by_cells;
    }
    return by_cells | lights_blocked_elsewhere(point, to_light, wanted);
}

bool light_blocked(const RaySegment &shadow, int16_t light)
{
    if (index_answers(shadow))
        return index_light_blocked(shadow, light);
    return any_hit(shadow) != nullptr;
}
