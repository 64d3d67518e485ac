// SPDX-License-Identifier: MIT
// What the index's walks share: children waiting as pending() numbers, the
// nearest-hit rule, the stack's size. For the walks' own files alone.
#pragma once

#include <stdint.h>

#include "trace/index/index_box.h"
#include "trace/index/scene_index.h"

// A t's bits, which order as the floats do where t is not negative.
inline uint32_t t_bits(float v)
{
    return __builtin_bit_cast(uint32_t, v);
}

// Every node opened leaves at most WIDTH - 1 more children waiting than
// before; a push may write WIDTH entries past the top.
template <typename Node>
constexpr int stack_size()
{
    return (Node::WIDTH - 1) * (SAH_DEPTH + 32) + 2 * Node::WIDTH;
}

// A child waiting for the nearest-hit walk, as one number that sorts by
// where the segment would come into it: the bits of that t (never negative,
// so they order as the floats do) plus one, then the child. 0 is no child.
typedef uint64_t Pending;

inline Pending pending(int32_t child, float enter)
{
    return (uint64_t)(t_bits(enter) + 1) << 32 | (uint32_t)child;
}

inline int32_t pending_child(Pending p)
{
    return (int32_t)(uint32_t)p;
}

// Whether a child waiting as p is entered beyond t (t > 0).
inline bool entered_beyond(Pending p, float t)
{
    return p > ((uint64_t)(t_bits(t) + 1) << 32 | 0xFFFFFFFFu);
}

// The list walk's rule, for candidates met in any order. Beside the winner,
// where its numbers lie for the record and the shading: lane `lane` of a
// leaf's block, or (leaf null) `shape`, a copy of the object or the object.
struct Nearest {
    const SceneObject *object = nullptr;
    float t = 0;
    int32_t order = 0;
    const LeafBlock *leaf = nullptr;
    int32_t lane = 0;
    const SceneObject *shape = nullptr;

    bool wins(int32_t candidate_order, float candidate_t) const
    {
        return !object || candidate_t < t || (candidate_t == t && candidate_order < order);
    }

    void offer(const SceneObject *candidate, const SceneObject *its_shape, int32_t candidate_order,
               float candidate_t)
    {
        if (wins(candidate_order, candidate_t))
            *this = {candidate, candidate_t, candidate_order, nullptr, 0, its_shape};
    }

    void offer(const LeafBlock *in_leaf, int32_t in_lane, float candidate_t)
    {
        if (wins(in_leaf->order[in_lane], candidate_t))
            *this = {in_leaf->object[in_lane], candidate_t, in_leaf->order[in_lane], in_leaf, in_lane, nullptr};
    }
};

// Lane i of a leaf's block as the sphere's item, its numbers the same: the
// block's doubles hold the centre's floats exactly.
inline IndexedObject block_sphere(const LeafBlock &leaf, int i)
{
    return {{{(float)leaf.centre[0][i], (float)leaf.centre[1][i], (float)leaf.centre[2][i]}, leaf.radius[i]},
            leaf.centre_squares[i],
            leaf.object[i],
            leaf.order[i]};
}

// No child: what descend_any returns when the segment reaches none.
const int32_t NO_CHILD = INT32_MIN;

// Of the lanes in `bits` (one at least), the one entered first.
inline int first_entered(uint32_t bits, const float enter[EightChildNode::WIDTH])
{
    int nearest = __builtin_ctz(bits);
    for (uint32_t left = bits & (bits - 1); left; left &= left - 1) {
        int lane = __builtin_ctz(left);
        nearest = enter[lane] < enter[nearest] ? lane : nearest;
    }
    return nearest;
}
