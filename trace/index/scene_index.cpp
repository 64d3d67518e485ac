// SPDX-License-Identifier: MIT
// The index's answers: the walk of the tree, nearest boxes first, through
// nodes of four children, or of eight where the CPU has AVX.
#include "trace/index/scene_index.h"

#include <stdint.h>
#include <string.h>

#include "base/per_thread.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/index/index_box.h"
#include "trace/kernels/sphere_test.h"
#include "trace/index/point_walks.h"
#include "trace/index/leaf_lanes.h"
#include "trace/index/walk_parts.h"
#include "trace/index/eight_child_box.h"
#include "trace/intersect.h"

namespace {

#if !defined(LUMO16_TARGET_DOS)
void order_pair(Pending *a, Pending *b)
{
    Pending larger = *a > *b ? *a : *b;
    Pending smaller = *a > *b ? *b : *a;
    *a = larger;
    *b = smaller;
}

// The number of bits set in four: 4 bits a count, 16 counts.
int lane_count(int32_t bits)
{
    const uint64_t COUNTS = 0x4332322132212110ull;
    return (int)(COUNTS >> (bits * 4) & 15);
}
#endif

// The children of `lanes` (bits, two at least) onto the stack, sorted by
// where they are entered, the farthest first: all but the nearest, which
// is returned instead.
template <class Entered>
inline Pending push_sorted(const int32_t child[], const Entered &enter, uint32_t lanes, Pending *stack, int *top)
{
    Pending *base = stack + *top;
    int n = 0;
    for (uint32_t left = lanes; left; left &= left - 1) {
        int lane = __builtin_ctz(left);
        Pending p = pending(child[lane], enter[lane]);
        int at = n++;
        for (; at > 0 && base[at - 1] < p; --at)
            base[at] = base[at - 1];
        base[at] = p;
    }
    *top += n - 1;
    return base[n - 1];
}

// The winner's record, from the numbers beside it; the material to shade it
// with.
const SurfaceMaterial *record_nearest(const Nearest &best, const RaySegment &segment, HitRecord *hit)
{
    if (best.leaf) {
        sphere_record(block_sphere(*best.leaf, best.lane).sphere, segment, best.t, hit);
        return &best.leaf->material[best.lane];
    }
    object_record(*best.shape, segment, best.t, hit);
    return &best.shape->material;
}

// Tests the node's boxes and returns the nearest child the segment can
// reach, to be opened next (0 when it reaches none); the others wait on the
// stack, the nearer on top. Without branches where the children are more
// than one (which a segment reaches is anyone's guess): the four lanes are
// sorted, those reached first.
Pending descend_nearest(const FourChildNode &node, const SegmentLanes &segment, float until, Pending *stack, int *top)
{
    Lanes enter;
    int32_t bits = reaching_lanes(node.centre, node.half, node.fixed_margin, segment, until, &enter);
    if ((bits & (bits - 1)) == 0) {  // none or one, the commonest cases deep down
        int lane = __builtin_ctz((unsigned)bits | 1u << LANES) & (LANES - 1);
        return pending(node.child[lane], enter[lane]) & -(uint64_t)(bits != 0);
    }
#if defined(LUMO16_TARGET_DOS)
    // On the x87 targets a branch costs about what any instruction does,
    // and a 64-bit compare several: the reached lanes are sorted as they
    // come, into the same order as the network's below.
    return push_sorted(node.child, enter, (uint32_t)bits, stack, top);
#else
    Pending p[LANES];
    for (int lane = 0; lane < LANES; ++lane)
        p[lane] = pending(node.child[lane], enter[lane]) & -(uint64_t)(bits >> lane & 1);
    order_pair(&p[0], &p[1]);
    order_pair(&p[2], &p[3]);
    order_pair(&p[0], &p[2]);
    order_pair(&p[1], &p[3]);
    order_pair(&p[1], &p[2]);
    Pending *base = stack + *top;
    for (int lane = 0; lane < LANES; ++lane)
        base[lane] = p[lane];
    int n = lane_count(bits);
    *top += n - 1;
    return p[n - 1];
#endif
}

// The next child waiting that may still hold a nearer hit than the best so
// far (one entered beyond it cannot), or 0 when there is none.
Pending next_waiting(const Pending *stack, int *top, const Nearest &best)
{
    while (*top > 0) {
        Pending p = stack[--*top];
        if (!best.object || !entered_beyond(p, best.t))
            return p;
    }
    return 0;
}

// The same for the blocking test, which has no use for an order: the first
// child reached is opened next.
int32_t descend_any(const FourChildNode &node, const SegmentLanes &segment, int32_t *stack, int *top)
{
    Lanes enter;
    int32_t bits = reaching_lanes(node.centre, node.half, node.fixed_margin, segment, 1.0f, &enter);
    if (bits == 0)
        return NO_CHILD;
    int32_t next = node.child[__builtin_ctz((unsigned)bits)];
    bits &= bits - 1;
    int n = *top;
    stack[n] = node.child[0];
    n += bits & 1;
    stack[n] = node.child[1];
    n += bits >> 1 & 1;
    stack[n] = node.child[2];
    n += bits >> 2 & 1;
    stack[n] = node.child[3];
    n += bits >> 3 & 1;
    *top = n;
    return next;
}

#if defined(LUMO16_EIGHT_CHILD_NODES)

// descend_nearest for eight children: the reached ones sorted, farthest
// first, the nearest opened next.
AVX_FUNCTION inline Pending descend_nearest(const EightChildNode &node, const EightBoxSegment &segment, float until,
                                            Pending *stack, int *top)
{
    float enter[EightChildNode::WIDTH];
    int32_t bits = eight_reaching_lanes(node, segment, until, enter);
    if ((bits & (bits - 1)) == 0) {
        if (bits == 0)
            return 0;
        int lane = __builtin_ctz((unsigned)bits);
        return pending(node.child[lane], enter[lane]);
    }
    Pending *base = stack + *top;
    int first = __builtin_ctz((unsigned)bits);
    uint32_t rest = (uint32_t)bits & ((uint32_t)bits - 1);
    if ((rest & (rest - 1)) == 0) {  // two, the commonest of the rest: no loop
        int second = __builtin_ctz(rest);
        Pending far = pending(node.child[first], enter[first]);
        Pending near = pending(node.child[second], enter[second]);
        order_pair(&far, &near);
        base[0] = far;
        *top += 1;
        return near;
    }
    return push_sorted(node.child, enter, (uint32_t)bits, stack, top);
}

AVX_FUNCTION inline int32_t descend_any(const EightChildNode &node, const EightBoxSegment &segment, int32_t *stack,
                                        int *top)
{
    float enter[EightChildNode::WIDTH];
    uint32_t bits = (uint32_t)eight_reaching_lanes(node, segment, 1.0f, enter);
    if (bits == 0)
        return NO_CHILD;
    // The child entered first is opened next: a shadow segment's blocker
    // mostly lies near the point it leaves. The others wait unsorted.
    int nearest = first_entered(bits, enter);
    for (uint32_t left = bits & ~(1u << nearest); left; left &= left - 1)
        stack[(*top)++] = node.child[__builtin_ctz(left)];
    return node.child[nearest];
}

#endif

// A leaf's spheres: one by one under nodes of four, at once under nodes of
// eight; offered to the nearest-hit rule, or the first that blocks.
inline void offer_leaf(const FourChildNode *, int32_t child, const SegmentTerms &terms, Nearest *best)
{
    float t;
    const IndexedObject *items = scene_index.spheres + leaf_first(child);
    for (int32_t i = 0; i < leaf_count(child); ++i)
        if (indexed_sphere_hit_t(items[i].sphere, items[i].centre_squares, terms, &t))
            best->offer(items[i].object, items[i].object, items[i].order, t);
}

// The blocker is handed back as a copy of its numbers, taken from where the
// test just read them: the blocker cache tries it again at the next point.
inline bool leaf_blocker(const FourChildNode *, int32_t child, const SegmentTerms &terms, IndexedObject *blocker)
{
    float t;
    const IndexedObject *items = scene_index.spheres + leaf_first(child);
    for (int32_t i = 0; i < leaf_count(child); ++i)
        if (indexed_sphere_hit_t(items[i].sphere, items[i].centre_squares, terms, &t)) {
            *blocker = items[i];
            return true;
        }
    return false;
}

#if defined(LUMO16_EIGHT_CHILD_NODES)
AVX_FUNCTION inline void offer_leaf(const EightChildNode *, int32_t child, const SegmentColumns &terms, Nearest *best)
{
    float t[SPHERE_LANES];
    const LeafBlock &leaf = scene_index.leaf_blocks[leaf_first(child)];
    for (int met = leaf_hits(leaf, terms, t); met; met &= met - 1) {
        int i = __builtin_ctz((unsigned)met);
        best->offer(&leaf, i, t[i]);
    }
}

AVX_FUNCTION inline bool leaf_blocker(const EightChildNode *, int32_t child, const SegmentColumns &terms,
                                      IndexedObject *blocker)
{
    float t[SPHERE_LANES];
    const LeafBlock &leaf = scene_index.leaf_blocks[leaf_first(child)];
    int met = leaf_hits(leaf, terms, t);
    if (!met)
        return false;
    *blocker = block_sphere(leaf, __builtin_ctz((unsigned)met));
    return true;
}
#endif

// One node or leaf of the nearest-hit walk over either kind of node,
// nearest boxes first; false once the walk has ended. `next` is what it
// opens, pending(0, 0) at the start.
template <typename Node, typename Segment, typename Terms>
__attribute__((always_inline)) inline bool nearest_step(const Node *nodes, const Segment &lanes, const Terms &terms,
                                                       Pending *stack, int *top, Pending *next, Nearest *best)
{
    int32_t child = pending_child(*next);
    if (child >= 0) {
        // A best t beyond 1 is a far root from inside a sphere.
        float until = best->object && best->t < 1.0f ? best->t : 1.0f;
        *next = descend_nearest(nodes[child], lanes, until, stack, top);
    } else {
        offer_leaf(nodes, child, terms, best);
        *next = 0;
    }
    if (*next == 0)
        *next = next_waiting(stack, top, *best);
    return *next != 0;
}

template <typename Node, typename Segment, typename Terms>
__attribute__((always_inline)) inline void nearest_walk(const Node *nodes, const Segment &lanes, const Terms &terms,
                                                       Nearest *best)
{
    Pending stack[stack_size<Node>()];
    int top = 0;
    Pending next = pending(0, 0.0f);
    while (nearest_step(nodes, lanes, terms, stack, &top, &next, best)) {
    }
}

// One node or leaf of the blocking test's walk; false once it has ended,
// with *blocker a copy of a sphere the segment meets if there is one (left
// as it was if not). `child` is what it opens, 0 at the start.
template <typename Node, typename Segment, typename Terms>
__attribute__((always_inline)) inline bool blocking_step(const Node *nodes, const Segment &lanes, const Terms &terms,
                                                        int32_t *stack, int *top, int32_t *child,
                                                        IndexedObject *blocker)
{
    if (*child >= 0) {
        *child = descend_any(nodes[*child], lanes, stack, top);
        if (*child != NO_CHILD)
            return true;
    } else if (leaf_blocker(nodes, *child, terms, blocker)) {
        return false;
    }
    if (*top == 0)
        return false;
    *child = stack[--*top];
    return true;
}

template <typename Node, typename Segment, typename Terms>
__attribute__((always_inline)) inline IndexedObject blocking_walk(const Node *nodes, const Segment &lanes,
                                                                 const Terms &terms)
{
    int32_t stack[stack_size<Node>()];
    int top = 0;
    int32_t child = 0;
    IndexedObject blocker = {};
    while (blocking_step(nodes, lanes, terms, stack, &top, &child, &blocker)) {
    }
    return blocker;
}

void four_child_nearest(const RaySegment &segment, const SegmentTerms &terms, Nearest *best)
{
    nearest_walk(scene_index.four_child_nodes, segment_lanes(segment), terms, best);
}

IndexedObject four_child_blocking(const RaySegment &segment, const SegmentTerms &terms)
{
    return blocking_walk(scene_index.four_child_nodes, segment_lanes(segment), terms);
}

#if defined(LUMO16_EIGHT_CHILD_NODES)
AVX_FUNCTION void eight_child_nearest(const RaySegment &segment, const SegmentTerms &terms, Nearest *best)
{
    EightBoxSegment lanes = eight_box_segment(segment_origin(segment.origin), segment_inverse(segment.dir));
    nearest_walk(scene_index.eight_child_nodes, lanes, segment_columns(terms), best);
}

AVX_FUNCTION IndexedObject eight_child_blocking(const SegmentOrigin &origin, Vector3f dir, const SegmentTerms &terms)
{
    return blocking_walk(scene_index.eight_child_nodes, eight_box_segment(origin, segment_inverse(dir)),
                         segment_columns(terms));
}

// Whether the segments leave one point, to the bit.
bool same_origin(const RaySegment segments[], int count)
{
    for (int i = 1; i < count; ++i)
        if (memcmp(&segments[i].origin, &segments[0].origin, sizeof segments[0].origin) != 0)
            return false;
    return true;
}

// The nearest hits of up to NEAREST_AT_ONCE segments: as one walk where they
// leave one point (a camera's), else one by one.
AVX_FUNCTION void eight_child_nearest_walks(const RaySegment segments[], const SegmentTerms terms[], int count,
                                            Nearest best[])
{
    if (same_origin(segments, count)) {
        point_nearest_hits(segments, terms, count, best);
        return;
    }
    for (int i = 0; i < count; ++i)
        eight_child_nearest(segments[i], terms[i], &best[i]);
}
#endif

// The objects outside the tree, offered first.
void offer_others(const RaySegment &segment, const SegmentTerms &terms, Nearest *best)
{
    float t;
    for (int32_t i = 0; i < scene_index.other_count; ++i) {
        const OtherObject &other = scene_index.others[i];
        if (object_hit_t(other.shape, segment, terms.direction, &t))
            best->offer(other.object, &other.shape, other.order, t);
    }
}

}  // namespace

void index_nearest_hits(const RaySegment segments[], int count, HitRecord hits[], const SceneObject *found[],
                        const SurfaceMaterial *surfaces[])
{
#if defined(LUMO16_EIGHT_CHILD_NODES)
    if (scene_index.eight_child_nodes) {
        Nearest best[NEAREST_AT_ONCE];
        SegmentTerms terms[NEAREST_AT_ONCE] = {};
        for (int i = 0; i < count; ++i) {
            terms[i] = segment_terms(segments[i]);
            offer_others(segments[i], terms[i], &best[i]);
        }
        eight_child_nearest_walks(segments, terms, count, best);
        for (int i = 0; i < count; ++i) {
            found[i] = best[i].object;
            if (best[i].object)
                surfaces[i] = record_nearest(best[i], segments[i], &hits[i]);
        }
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        found[i] = index_nearest_hit(segments[i], &hits[i], &surfaces[i]);
}

const SceneObject *index_nearest_hit(const RaySegment &segment, HitRecord *hit, const SurfaceMaterial **surface)
{
    Nearest best;
    SegmentTerms terms = segment_terms(segment);
    offer_others(segment, terms, &best);
#if defined(LUMO16_EIGHT_CHILD_NODES)
    if (scene_index.eight_child_nodes)
        eight_child_nearest(segment, terms, &best);
    else
#endif
        four_child_nearest(segment, terms, &best);
    if (best.object)
        *surface = record_nearest(best, segment, hit);
    return best.object;
}

namespace {

// Per light, the sphere that last blocked it: neighbouring points are mostly
// shadowed by the same one, so it is tried first. Each thread keeps its own,
// for the build of the index it was filled from.
struct BlockerCache {
    uint32_t build;
    IndexedObject last[MAX_LIGHTS];  // object null: none
};

PER_THREAD BlockerCache blocker_cache;

// A sphere the segment meets, or null; `origin` is segment_origin of its
// origin.
IndexedObject blocking_sphere(const SegmentOrigin &origin, const RaySegment &segment, const SegmentTerms &terms)
{
#if defined(LUMO16_EIGHT_CHILD_NODES)
    if (scene_index.eight_child_nodes)
        return eight_child_blocking(origin, segment.dir, terms);
#endif
    (void)origin;
    return four_child_blocking(segment, terms);
}

const SceneObject *blocking_other(const RaySegment &segment, const SegmentTerms &terms)
{
    float t;
    for (int32_t i = 0; i < scene_index.other_count; ++i)
        if (object_hit_t(scene_index.others[i].shape, segment, terms.direction, &t))
            return scene_index.others[i].object;
    return nullptr;
}

// For each light in `lights`, a sphere in the tree that blocks its segment
// from the point, or null.
void tree_blockers(const SegmentOrigin &origin, Vector3f point, const Vector3f to_light[], const SegmentTerms &from,
                   const SphereTestTerms directions[], uint32_t lights, IndexedObject blockers[])
{
#if defined(LUMO16_EIGHT_CHILD_NODES)
    if (scene_index.eight_child_nodes) {
        while (lights) {
            uint32_t group = lights;
            for (int n = 0; n < SEGMENTS_AT_ONCE && group; ++n)
                group &= group - 1;
            point_blockers(origin, to_light, from, directions, lights & ~group, blockers);
            lights = group;
        }
        return;
    }
#endif
    for (uint32_t left = lights; left; left &= left - 1) {
        int light = __builtin_ctz(left);
        SegmentTerms terms = from;
        terms.direction = directions[light];
        blockers[light] = blocking_sphere(origin, {point, to_light[light]}, terms);
    }
}

// Whether the sphere remembered for a light blocks its segment from the
// point (`from`) along `direction`.
bool still_blocks(const IndexedObject &sphere, SegmentTerms from, const SphereTestTerms &direction)
{
    from.direction = direction;
    float t;
    return indexed_sphere_hit_t(sphere.sphere, sphere.centre_squares, from, &t);
}

// Which of the point's lights in `wanted` an object outside the tree
// blocks.
uint32_t others_block(Vector3f point, const Vector3f to_light[], const SphereTestTerms terms[], uint32_t wanted)
{
    uint32_t open = wanted;
    for (int32_t i = 0; i < scene_index.other_count && open; ++i)
        open &= ~lights_met_by(scene_index.others[i].shape, point, to_light, terms, open);
    return wanted & ~open;
}

}  // namespace

const SceneObject *index_any_hit(const RaySegment &segment)
{
    SegmentTerms terms = segment_terms(segment);
    if (const SceneObject *other = blocking_other(segment, terms))
        return other;
    return blocking_sphere(segment_origin(segment.origin), segment, terms).object;
}

uint32_t index_lights_blocked(Vector3f point, const Vector3f to_light[], uint32_t wanted)
{
    SphereTestTerms directions[MAX_LIGHTS];
    for (uint32_t left = wanted; left; left &= left - 1) {
        int light = __builtin_ctz(left);
        directions[light] = sphere_test_terms({point, to_light[light]});
    }
    uint32_t blocked = others_block(point, to_light, directions, wanted);
    BlockerCache &cache = blocker_cache;
    if (cache.build != scene_index.build)
        cache = {scene_index.build, {}};
    SegmentOrigin origin = segment_origin(point);
    const SegmentTerms from_point = segment_terms({point, {}});
    uint32_t walked = 0;  // the lights whose segments the tree must answer for
    for (uint32_t left = wanted & ~blocked; left; left &= left - 1) {
        int light = __builtin_ctz(left);
        const IndexedObject &cached = cache.last[light];
        if (cached.object && still_blocks(cached, from_point, directions[light])) {
            blocked |= 1u << light;
            continue;
        }
        // Out of its shadow: most points that follow are lit, and a test
        // that fails only costs them.
        cache.last[light].object = nullptr;
        walked |= 1u << light;
    }
    IndexedObject blockers[MAX_LIGHTS];
    tree_blockers(origin, point, to_light, from_point, directions, walked, blockers);
    for (uint32_t left = walked; left; left &= left - 1) {
        int light = __builtin_ctz(left);
        if (blockers[light].object) {
            cache.last[light] = blockers[light];
            blocked |= 1u << light;
        }
    }
    return blocked;
}

bool index_light_blocked(const RaySegment &segment, int16_t light)
{
    Vector3f to_light[MAX_LIGHTS];
    to_light[light] = segment.dir;
    return index_lights_blocked(segment.origin, to_light, 1u << light) != 0;
}
