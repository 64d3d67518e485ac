// SPDX-License-Identifier: MIT
// An exact spatial index over the scene's spheres: a bounding volume
// hierarchy whose answers are those of the plain walk of the object list,
// to the bit. Planes, and spheres whose numbers are too large to bound
// safely, stay outside it and are tested every time.
#pragma once

#include <stdint.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/build_threads.h"
#include "scene/scene_model.h"
#include "trace/hit_record.h"
#include "trace/index/index_box.h"
#include "trace/index/float_lanes.h"

struct IndexedObject {
    SphereGeometry sphere;  // a copy, next to its neighbours in the tree
    double centre_squares;  // see index_sphere.h
    const SceneObject *object;
    int32_t order;  // position in the object list: ties go to the lower
};

// An object outside the tree, tested every time: a copy of it (its shape),
// next to the others.
struct OtherObject {
    SceneObject shape;
    const SceneObject *object;
    int32_t order;
};

// Up to four children, whose boxes are tested at once. A child is a node
// (child >= 0) or a run of spheres (child < 0, see leaf_child). A lane
// without a child has a box no segment reaches (see EMPTY_HALF). Two cache
// lines a node.
struct FourChildNode {
    static constexpr int WIDTH = LANES;
    Lanes centre[3];  // per axis, the box of each child's balls
    Lanes half[3];    // (rounded outward)
    Lanes fixed_margin;  // the part of the error margin that is the child's own
    int32_t child[LANES];
};

// Where the CPU has AVX (lane_forms.eight_children when the index is
// built), nodes of up
// to eight children, tested at once with the same arithmetic per lane as
// the four-lane test: the same boxes, half as many nodes on a segment's way.
// Four cache lines a node.
#if defined(__SSE2__)
#define LUMO16_EIGHT_CHILD_NODES 1
#endif
struct EightChildNode {
    static constexpr int WIDTH = 8;
    float centre[3][WIDTH];
    float half[3][WIDTH];
    float fixed_margin[WIDTH];
    int32_t child[WIDTH];
};

const int NODE_ALIGNMENT = 64;

// A run of `count` (1 to 7) spheres from spheres[first], as a child.
inline int32_t leaf_child(int32_t first, int32_t count)
{
    return ~(first * 8 + count);
}
inline int32_t leaf_first(int32_t child)
{
    return ~child >> 3;
}
inline int32_t leaf_count(int32_t child)
{
    return ~child & 7;
}

// With the nodes of eight, each leaf's spheres in a block of their own, a
// number of every sphere per lane, so that a leaf is tested at once
// (leaf_lanes.h) from the cache lines of one block. A leaf child's
// `first` then counts blocks, not spheres.
const int SPHERE_LANES = 4;
struct alignas(32) LeafBlock {
    double centre[3][SPHERE_LANES];
    double centre_squares[SPHERE_LANES];
    double radius_squares[SPHERE_LANES];  // r * r, exact in double
    // What a hit needs of its sphere, beside it: neither the leaves' items
    // nor the scene's objects are touched for the record or the shading.
    const SceneObject *object[SPHERE_LANES];
    int32_t order[SPHERE_LANES];
    int32_t first;  // its spheres' place in SceneIndex::spheres
    int32_t count;
    float radius[SPHERE_LANES];
    SurfaceMaterial material[SPHERE_LANES];
};

struct SceneIndex {
    FourChildNode *four_child_nodes;  // the root first, aligned to NODE_ALIGNMENT; or
    EightChildNode *eight_child_nodes;  // these instead
    void *node_block;  // the memory they lie in
    int32_t node_count;
    IndexedObject *spheres;  // in leaf order
    LeafBlock *leaf_blocks;  // with eight_child_nodes, aligned to NODE_ALIGNMENT
    void *leaf_block_memory;
    int32_t leaf_block_count;
    int32_t sphere_count;
    OtherObject *others;   // in list order
    int32_t other_count;
    uint32_t build;  // a different number for each build
};

extern SceneIndex scene_index;  // node_count 0: not built

// Builds the index from the object list; called once, after reading. The
// index is the same for every thread count.
void build_scene_index(const BuildThreads *threads = nullptr);
// Gives its memory back (for tests that read one scene after another).
void free_scene_index();

// Whether the index can bound each coordinate: index_bounds on the three,
// at once where there is SSE2 (every segment asks), else with & rather
// than &&, one branch for the three.
inline bool index_bounds_all(Vector3f v)
{
#if defined(__SSE2__)
    __m128i bits = _mm_castps_si128(_mm_setr_ps(v.x, v.y, v.z, 0.0f));
    __m128i magnitude = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
    return _mm_movemask_epi8(_mm_cmpgt_epi32(magnitude, _mm_set1_epi32((int32_t)LARGEST_INDEXED_BITS))) == 0;
#else
    return (int)index_bounds(v.x) & (int)index_bounds(v.y) & (int)index_bounds(v.z);
#endif
}

// Whether the index may answer for a segment along `dir` from a point it
// bounds: a point's shadow segments ask of the point once.
inline bool index_can_follow(Vector3f dir)
{
    return index_bounds_all(dir) && vec_dot(dir, dir) >= SHORTEST_INDEXED_DIR2;
}

// Whether the index may answer for this segment; otherwise the list walk
// must (non-finite or huge numbers, or a segment too short to bound).
// Inline: it is asked before every search.
inline bool index_can_answer(const RaySegment &segment)
{
    return ((int)index_bounds_all(segment.origin) & (int)index_bounds_all(segment.dir)) &&
           vec_dot(segment.dir, segment.dir) >= SHORTEST_INDEXED_DIR2;
}

// Whether the index is built and may answer for this segment.
__attribute__((always_inline)) inline bool index_answers(const RaySegment &segment)
{
    return scene_index.node_count > 0 && index_can_answer(segment);
}

// The nearest object, its record in *hit and in *surface the material to
// shade it with: the index's copy, which lies beside its other numbers.
const SceneObject *index_nearest_hit(const RaySegment &segment, HitRecord *hit, const SurfaceMaterial **surface);
// index_nearest_hit's answers for up to NEAREST_AT_ONCE segments (each one
// the index answers for), walked as one where they leave one point, else
// one by one: found[i], hits[i] and surfaces[i] for segments[i].
#if defined(LUMO16_EIGHT_CHILD_NODES)
const int NEAREST_AT_ONCE = 8;
#else
const int NEAREST_AT_ONCE = 1;  // only the nodes of eight have walks of several segments
#endif
void index_nearest_hits(const RaySegment segments[], int count, HitRecord hits[], const SceneObject *found[],
                        const SurfaceMaterial *surfaces[]);
const SceneObject *index_any_hit(const RaySegment &segment);
// Whether anything blocks the segment to light number `light`.
bool index_light_blocked(const RaySegment &segment, int16_t light);
// The same for each light i in `wanted` (bits), its segment from `point`
// along to_light[i]; each of those segments one the index answers for.
uint32_t index_lights_blocked(Vector3f point, const Vector3f to_light[], uint32_t wanted);
