// SPDX-License-Identifier: MIT
#include "trace/index/point_walks.h"

#if defined(LUMO16_EIGHT_CHILD_NODES)
#include "trace/index/leaf_lanes.h"
#include "trace/index/eight_child_box.h"

namespace {

struct PointSegments {
    EightBoxOrigin from;
    OriginColumns columns_from;
    EightBoxDirection along[SEGMENTS_AT_ONCE];
    DirectionColumns columns[SEGMENTS_AT_ONCE];
};

// Bit `lane` of each of eight bytes, as eight bits: which of eight
// segments reach the lane, from their reached lanes packed a byte each.
// The product moves bit 8i to bit 56 + i; its other terms fall on bits of
// their own below 56 or past 63, so nothing carries into the result.
uint32_t lane_segments(uint64_t packed, int lane)
{
    return (uint32_t)((((packed >> lane) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56);
}

// The node's boxes tested for `segments` (bits), segment i up to until[i]:
// the lanes each reaches, a byte a segment, in *packed; in enter, per lane,
// the earliest t where one of them comes in. Returns the lanes any reaches.
AVX_FUNCTION inline uint32_t reach_from_point(const EightChildNode &node, const PointSegments &s, uint32_t segments,
                                              const float until[], uint64_t *packed,
                                              float enter[EightChildNode::WIDTH])
{
    EightBoxesFrom boxes = eight_boxes_from(node, s.from);
    uint32_t lanes = 0;
    *packed = 0;
    EightFloats key = eight_of(__builtin_inff());
    for (uint32_t left = segments; left; left &= left - 1) {
        int i = __builtin_ctz(left);
        EightSlabs slabs = eight_slabs(boxes, s.along[i], until[i]);
        uint32_t reached = (uint32_t)eight_reached(slabs);
        *packed |= (uint64_t)reached << (8 * i);
        lanes |= reached;
        __m256 reached_lanes = (__m256)(slabs.first <= slabs.last);
        key = eight_min(key, (EightFloats)_mm256_blendv_ps((__m256)key, (__m256)slabs.first, reached_lanes));
    }
    memcpy(enter, &key, sizeof key);
    return lanes;
}

// The shadow segments' walk. A child waiting, with the segments (bits) that
// reached it:
typedef uint64_t WaitingFor;

WaitingFor waiting_for(int32_t child, uint32_t segments)
{
    return (uint64_t)segments << 32 | (uint32_t)child;
}

struct ShadowSegments {
    PointSegments segments;
    int light[SEGMENTS_AT_ONCE];
    uint32_t open;  // those not yet blocked
};

// Shadow segments are tested to their ends, at the lights (t = 1).
static_assert(SEGMENTS_AT_ONCE == 8, "one 1 a segment");
const float WHOLE_SEGMENTS[SEGMENTS_AT_ONCE] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// Opens the node for `segments`: the children some of them reach wait on
// the stack, but the one entered first, which is returned (NO_CHILD when
// none is reached), with its segments in *next_segments.
AVX_FUNCTION inline int32_t descend_any(const EightChildNode &node, const ShadowSegments &s, uint32_t segments,
                                        WaitingFor *stack, int *top, uint32_t *next_segments)
{
    uint64_t packed;
    float enter[EightChildNode::WIDTH];
    uint32_t lanes = reach_from_point(node, s.segments, segments, WHOLE_SEGMENTS, &packed, enter);
    if (lanes == 0)
        return NO_CHILD;
    int nearest = first_entered(lanes, enter);
    for (uint32_t left = lanes & ~(1u << nearest); left; left &= left - 1) {
        int lane = __builtin_ctz(left);
        stack[(*top)++] = waiting_for(node.child[lane], lane_segments(packed, lane));
    }
    *next_segments = lane_segments(packed, nearest);
    return node.child[nearest];
}

// Tests the leaf for `segments`; those it blocks get their blocker and
// leave s->open.
AVX_FUNCTION inline void block_at_leaf(int32_t child, uint32_t segments, ShadowSegments *s, IndexedObject blockers[])
{
    float t[SPHERE_LANES];
    const LeafBlock &leaf = scene_index.leaf_blocks[leaf_first(child)];
    LeafFrom from = leaf_from(leaf, s->segments.columns_from);
    int lanes = leaf_lanes(leaf);
    for (uint32_t left = segments; left; left &= left - 1) {
        int i = __builtin_ctz(left);
        int met = leaf_hits_along(from, s->segments.columns[i], lanes, t);
        if (met) {
            blockers[s->light[i]] = block_sphere(leaf, __builtin_ctz((unsigned)met));
            s->open &= ~(1u << i);
        }
    }
}

}  // namespace

AVX_FUNCTION void point_blockers(const SegmentOrigin &origin, const Vector3f to_light[], const SegmentTerms &from,
                                 const SphereTestTerms directions[], uint32_t lights, IndexedObject blockers[])
{
    ShadowSegments s;
    s.segments.from = eight_box_origin(origin);
    set_origin_columns(&s.segments.columns_from, from);
    int count = 0;
    for (uint32_t left = lights; left; left &= left - 1) {
        int light = __builtin_ctz(left);
        s.segments.along[count] = eight_box_direction(segment_inverse(to_light[light]));
        s.segments.columns[count] = direction_columns(directions[light]);
        s.light[count++] = light;
        blockers[light].object = nullptr;
    }
    s.open = (1u << count) - 1;
    WaitingFor stack[stack_size<EightChildNode>()];
    int top = 0;
    int32_t child = 0;
    uint32_t segments = s.open;
    for (;;) {
        if (child >= 0) {
            child = descend_any(scene_index.eight_child_nodes[child], s, segments, stack, &top, &segments);
            if (child != NO_CHILD)
                continue;
        } else {
            block_at_leaf(child, segments, &s, blockers);
            if (!s.open)
                return;
        }
        // The next child waiting for a segment that is still open.
        do {
            if (top == 0)
                return;
            WaitingFor w = stack[--top];
            child = (int32_t)(uint32_t)w;
            segments = (uint32_t)(w >> 32) & s.open;
        } while (!segments);
    }
}

namespace {

// The nearest-hit walk of segments from one point. A child waiting, with
// the segments that reached it, as pending() of the earliest t where one
// of them comes in:
struct SharedPending {
    Pending p;
    uint32_t segments;
};

// Opens the node for `segments`, each tested up to its nearest hit so far:
// the children some of them reach wait on the stack, sorted, the nearest
// on top, which is returned instead (p 0 when none is reached).
AVX_FUNCTION inline SharedPending descend_nearest(const EightChildNode &node, const PointSegments &s, uint32_t segments,
                                                  const Nearest best[], SharedPending *stack, int *top)
{
    float until[SEGMENTS_AT_ONCE];
    for (uint32_t left = segments; left; left &= left - 1) {
        int i = __builtin_ctz(left);
        until[i] = best[i].object && best[i].t < 1.0f ? best[i].t : 1.0f;
    }
    uint64_t packed;
    float enter[EightChildNode::WIDTH];
    uint32_t lanes = reach_from_point(node, s, segments, until, &packed, enter);
    if (lanes == 0)
        return {0, 0};
    SharedPending *base = stack + *top;
    int n = 0;
    for (uint32_t left = lanes; left; left &= left - 1) {
        int lane = __builtin_ctz(left);
        SharedPending e = {pending(node.child[lane], enter[lane]), lane_segments(packed, lane)};
        int at = n++;
        for (; at > 0 && base[at - 1].p < e.p; --at)
            base[at] = base[at - 1];
        base[at] = e;
    }
    *top += n - 1;
    return base[n - 1];
}

// The segments of a waiting child that may still meet something in it
// nearer than their best so far.
uint32_t still_nearer(const SharedPending &e, const Nearest best[])
{
    uint32_t segments = 0;
    for (uint32_t left = e.segments; left; left &= left - 1) {
        int i = __builtin_ctz(left);
        segments |= (uint32_t)(!best[i].object || !entered_beyond(e.p, best[i].t)) << i;
    }
    return segments;
}

AVX_FUNCTION inline void offer_leaf(int32_t child, const PointSegments &s, uint32_t segments, Nearest best[])
{
    float t[SPHERE_LANES];
    const LeafBlock &leaf = scene_index.leaf_blocks[leaf_first(child)];
    LeafFrom from = leaf_from(leaf, s.columns_from);
    int lanes = leaf_lanes(leaf);
    for (uint32_t left = segments; left; left &= left - 1) {
        int i = __builtin_ctz(left);
        for (int met = leaf_hits_along(from, s.columns[i], lanes, t); met; met &= met - 1) {
            int lane = __builtin_ctz((unsigned)met);
            best[i].offer(&leaf, lane, t[lane]);
        }
    }
}

}  // namespace

AVX_FUNCTION void point_nearest_hits(const RaySegment segments[], const SegmentTerms terms[], int count, Nearest best[])
{
    PointSegments s;
    s.from = eight_box_origin(segment_origin(segments[0].origin));
    set_origin_columns(&s.columns_from, terms[0]);
    for (int i = 0; i < count; ++i) {
        s.along[i] = eight_box_direction(segment_inverse(segments[i].dir));
        s.columns[i] = direction_columns(terms[i].direction);
    }
    SharedPending stack[stack_size<EightChildNode>()];
    int top = 0;
    SharedPending next = {pending(0, 0.0f), (1u << count) - 1};
    for (;;) {
        int32_t child = pending_child(next.p);
        if (child >= 0) {
            next = descend_nearest(scene_index.eight_child_nodes[child], s, next.segments, best, stack, &top);
            if (next.p)
                continue;
        } else {
            offer_leaf(child, s, next.segments, best);
        }
        do {
            if (top == 0)
                return;
            next = stack[--top];
            next.segments = still_nearer(next, best);
        } while (!next.segments);
    }
}
#endif
