// SPDX-License-Identifier: MIT
// Building the index: a binary tree by the surface area heuristic, then
// folded into nodes of four children, or of eight (with each leaf's
// spheres in a block of lanes) where the CPU has AVX.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/checked_alloc.h"
#include "base/progress.h"
#include "trace/lane_forms.h"
#include "trace/list_batches.h"
#include "trace/index/index_box.h"
#include "trace/kernels/sphere_test.h"
#include "trace/index/index_sah.h"
#include "trace/index/scene_index.h"

SceneIndex scene_index;

namespace {

const int32_t LEAF_SIZE = 4;
static_assert(LEAF_SIZE <= SPHERE_LANES, "a leaf's spheres are tested at once");
// With fewer spheres the list walk is as quick as any index.
const int32_t FEWEST_INDEXED = 16;

// Where an object goes: a sphere of radius 0 is never met (the sphere
// test's first answer), so it goes nowhere.
enum Place { NEVER_MET, IN_TREE, TESTED_ALWAYS };

Place place_of(const SceneObject &o)
{
    if (o.type != OBJECT_SPHERE)
        return TESTED_ALWAYS;
    const SphereGeometry &s = o.sphere;
    if (s.radius == 0.0f)
        return NEVER_MET;
    bool bounded = index_bounds(s.center.x) && index_bounds(s.center.y) && index_bounds(s.center.z) &&
                   index_bounds(s.radius);
    return bounded ? IN_TREE : TESTED_ALWAYS;
}

// The centre's coordinate on `axis`: a load from x, y or z, which lie side
// by side, rather than a choice among them.
static_assert(sizeof(Vector3f) == 3 * sizeof(float));
double centre(const IndexedObject &item, int axis)
{
    float v;
    memcpy(&v, (const char *)&item.sphere.center + axis * sizeof(float), sizeof v);
    return v;
}

// Puts the item with the k-th smallest centre on `axis` at position k, the
// smaller ones before it (Hoare's selection).
void select_kth(IndexedObject *items, int32_t count, int32_t k, int axis)
{
    int32_t left = 0;
    int32_t right = count - 1;
    while (left < right) {
        double pivot = centre(items[(left + right) / 2], axis);
        int32_t i = left;
        int32_t j = right;
        while (i <= j) {
            while (centre(items[i], axis) < pivot)
                ++i;
            while (centre(items[j], axis) > pivot)
                --j;
            if (i <= j) {
                IndexedObject t = items[i];
                items[i++] = items[j];
                items[j--] = t;
            }
        }
        if (k <= j)
            right = j;
        else if (k >= i)
            left = i;
        else
            return;
    }
}

struct Box {
    double lo[3];
    double hi[3];
};

const Box EMPTY_BOX = {{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};

void grow(Box *box, const IndexedObject &item)
{
    const SphereGeometry &s = item.sphere;
    double r = fabs((double)s.radius);
    double c[3] = {s.center.x, s.center.y, s.center.z};
    for (int k = 0; k < 3; ++k) {
        box->lo[k] = lesser(box->lo[k], c[k] - r);
        box->hi[k] = greater(box->hi[k], c[k] + r);
    }
}

// A node of the binary tree, before folding: the spheres of a subtree lie
// together, and the first child follows its parent. A subtree of n spheres
// has 2n - 1 nodes at most, and that many places from its root on are its
// own, so that subtrees can be built at the same time.
struct BinaryNode {
    int32_t first;   // the subtree's spheres
    int32_t count;   // a leaf when no more than LEAF_SIZE
    int32_t second;  // inner node: the second child
    float area;      // half the surface of the spheres' box
};

struct BinaryTree {
    BinaryNode *nodes;
};

// A subtree left for later, to be built on whichever thread takes it.
struct SubtreeTask {
    int32_t first;
    int32_t count;
    int depth;
    int32_t node;
    float area;
};

// The subtrees left at `depth`, when the build shares its work.
struct DeferredTasks {
    int depth;
    SubtreeTask *tasks;
    int32_t count;
};

// What a child's lane is worked out from: the box of its spheres and what
// the margin needs of them.
struct SubtreeBounds {
    Box box;
    BallBounds balls;
};

const SubtreeBounds NO_BOUNDS = {EMPTY_BOX, {}};

SubtreeBounds bounds_of(const IndexedObject *items, int32_t count)
{
    SubtreeBounds bounds = NO_BOUNDS;
    for (int32_t i = 0; i < count; ++i) {
        grow(&bounds.box, items[i]);
        add_ball(&bounds.balls, items[i].sphere);
    }
    return bounds;
}

// The bounds of the union: the same minima and maxima as a pass over all
// the spheres would find.
void merge(SubtreeBounds *bounds, const SubtreeBounds &other)
{
    for (int k = 0; k < 3; ++k) {
        bounds->box.lo[k] = lesser(bounds->box.lo[k], other.box.lo[k]);
        bounds->box.hi[k] = greater(bounds->box.hi[k], other.box.hi[k]);
    }
    bounds->balls.max_radius = greater(bounds->balls.max_radius, other.balls.max_radius);
    bounds->balls.max_reach = greater(bounds->balls.max_reach, other.balls.max_reach);
}

// Orders a node's items into its two children: how many go first, and
// the area of each. Out of build_binary's frame, which every level of the
// recursion keeps (the DOS stack is small).
__attribute__((noinline)) SahParts split_items(IndexedObject *items, int32_t count, int depth)
{
    SahParts parts = depth < SAH_DEPTH ? sah_split(items, count) : SahParts{0, {0, 0}};
    if (parts.first == 0) {
        int32_t half = count / 2;
        select_kth(items, count, half, widest_centre_axis(items, count));
        parts = {half, {sah_area(items, half), sah_area(items + half, count - half)}};
    }
    return parts;
}

// A build on one thread (DOS's) tells how many spheres have their leaf.
const char INDEXING_STEP[] = "indexing the spheres";

struct BuildProgress {
    bool shown;
    int32_t placed;
};
BuildProgress build_progress;

// Builds the subtree of spheres[first, first + count) from node `index` on;
// `area` is half the surface of its box. With `deferred`, a subtree at its
// depth is left as a task instead.
void build_binary(BinaryTree *tree, int32_t first, int32_t count, float area, int depth, int32_t index,
                  DeferredTasks *deferred)
{
    if (deferred && depth == deferred->depth && count > LEAF_SIZE) {
        deferred->tasks[deferred->count++] = {first, count, depth, index, area};
        return;
    }
    tree->nodes[index] = {first, count, 0, area};
    if (count <= LEAF_SIZE) {
        if (build_progress.shown)
            progress_report(INDEXING_STEP, build_progress.placed += count, scene_index.sphere_count);
        return;
    }
    SahParts parts = split_items(scene_index.spheres + first, count, depth);
    int32_t split = parts.first;
    // The first child follows its parent; the second comes after the
    // first's places.
    int32_t second = index + 2 * split;
    tree->nodes[index].second = second;
    build_binary(tree, first, split, parts.area[0], depth + 1, index + 1, deferred);
    build_binary(tree, first + split, count - split, parts.area[1], depth + 1, second, deferred);
}

// What the threads building subtrees share: each takes the next task
// nobody has taken, so that a thread started late takes fewer. A task's
// nodes are its own whoever builds them.
struct SharedBuild {
    BinaryTree *tree;
    const DeferredTasks *deferred;
    int32_t next;
};

void build_tasks(void *context, int16_t)
{
    SharedBuild &shared = *(SharedBuild *)context;
    for (;;) {
        int32_t k = take_next(&shared.next);
        if (k >= shared.deferred->count)
            return;
        const SubtreeTask &task = shared.deferred->tasks[k];
        build_binary(shared.tree, task.first, task.count, task.area, task.depth, task.node, nullptr);
    }
}

// Enough subtrees for every thread to have a few: the top levels are built
// first, then the subtrees below them on all threads at once.
const int TASKS_PER_THREAD = 4;

void build_tree(BinaryTree *tree, const BuildThreads *threads)
{
    int32_t count = scene_index.sphere_count;
    if (!BUILDS_ARE_SHARED || !threads || threads->count <= 1) {
        build_progress = {true, 0};
        build_binary(tree, 0, count, sah_area(scene_index.spheres, count), 0, 0, nullptr);
        build_progress = {};
        return;
    }
    DeferredTasks deferred = {0, nullptr, 0};
    while ((1 << deferred.depth) < threads->count * TASKS_PER_THREAD)
        ++deferred.depth;
    deferred.tasks = (SubtreeTask *)checked_alloc((long)(1 << deferred.depth) * (long)sizeof(SubtreeTask));
    build_binary(tree, 0, count, sah_area(scene_index.spheres, count), 0, 0, &deferred);
    SharedBuild shared = {tree, &deferred, 0};
    threads->start(build_tasks, &shared);
    build_tasks(&shared, 0);
    threads->join();
    free(deferred.tasks);
}

// The binary nodes that become the lanes of one node of `width`: the
// node's two children, then again and again the inner one of largest area
// opened up.
int gather_lanes(const BinaryTree &tree, int32_t node, int32_t *lanes, int width)
{
    // Each lane's area where it can be opened, and -1 where it is a leaf
    // (no area is negative): the tree is read once for each lane, not in
    // every search for the widest.
    float openable[EightChildNode::WIDTH];
    auto set = [&](int i, int32_t lane) {
        lanes[i] = lane;
        const BinaryNode &b = tree.nodes[lane];
        openable[i] = b.count > LEAF_SIZE ? b.area : -1.0f;
    };
    int n = 0;
    set(n++, node + 1);
    set(n++, tree.nodes[node].second);
    while (n < width) {
        int widest = -1;
        float widest_area = -1.0f;
        for (int i = 0; i < n; ++i) {
            if (openable[i] > widest_area) {
                widest = i;
                widest_area = openable[i];
            }
        }
        if (widest < 0)
            break;
        int32_t opened = lanes[widest];
        set(widest, opened + 1);
        set(n++, tree.nodes[opened].second);
    }
    return n;
}

template <typename Node>
void set_lane(Node *node, int lane, const ChildBox &box, int32_t child)
{
    for (int k = 0; k < 3; ++k) {
        node->centre[k][lane] = box.centre[k];
        node->half[k][lane] = box.half[k];
    }
    node->fixed_margin[lane] = box.fixed_margin;
    node->child[lane] = child;
}

// A half width so far below zero that the slab test puts the segment's way
// in (t > 10^15) after its way out (t < -10^15) for every segment the index
// answers, without an infinity meeting another.
const float EMPTY_HALF = -1e30f;

template <typename Node>
Node empty_node()
{
    Node node = {};
    for (int k = 0; k < 3; ++k)
        for (int lane = 0; lane < Node::WIDTH; ++lane)
            node.half[k][lane] = EMPTY_HALF;
    return node;
}

// The number of nodes of `width` that fold() makes of the subtree under
// `node`.
int32_t count_folded(const BinaryTree &tree, int32_t node, int width)
{
    int32_t lanes[EightChildNode::WIDTH];
    int n = gather_lanes(tree, node, lanes, width);
    int32_t count = 1;
    for (int i = 0; i < n; ++i)
        if (tree.nodes[lanes[i]].count > LEAF_SIZE)
            count += count_folded(tree, lanes[i], width);
    return count;
}

// Folds the binary subtree under the inner node `node` into nodes; returns
// the index of the first, and the subtree's bounds in *bounds. A lane's
// bounds come from the lanes below it, so each sphere is visited once.
template <typename Node>
int32_t fold(const BinaryTree &tree, int32_t node, Node *nodes, SubtreeBounds *bounds)
{
    int32_t index = scene_index.node_count++;
    nodes[index] = empty_node<Node>();
    *bounds = NO_BOUNDS;
    int32_t lanes[Node::WIDTH];
    int n = gather_lanes(tree, node, lanes, Node::WIDTH);
    for (int i = 0; i < n; ++i) {
        const BinaryNode &b = tree.nodes[lanes[i]];
        SubtreeBounds lane;
        int32_t child;
        if (b.count > LEAF_SIZE) {
            child = fold(tree, lanes[i], nodes, &lane);
        } else {
            child = leaf_child(b.first, b.count);
            lane = bounds_of(scene_index.spheres + b.first, b.count);
        }
        set_lane(&nodes[index], i, bound_child(lane.box.lo, lane.box.hi, lane.balls), child);
        merge(bounds, lane);
    }
    return index;
}

// `bytes` aligned to NODE_ALIGNMENT, in a block of its own (*memory, to be
// freed), not cleared: every node and leaf block is written whole.
void *aligned_block(long bytes, void **memory)
{
    *memory = checked_alloc_uncleared(bytes + NODE_ALIGNMENT);
    uintptr_t address = (uintptr_t)*memory;
    return (void *)(address + (NODE_ALIGNMENT - address % NODE_ALIGNMENT));
}

// The nodes' memory, aligned to NODE_ALIGNMENT.
template <typename Node>
Node *node_memory(int32_t count)
{
    return (Node *)aligned_block((long)count * (long)sizeof(Node), &scene_index.node_block);
}

template <typename Node>
Node *fold_tree(const BinaryTree &tree)
{
    Node *nodes = node_memory<Node>(count_folded(tree, 0, Node::WIDTH));
    SubtreeBounds all;
    fold(tree, 0, nodes, &all);
    return nodes;
}

#if defined(LUMO16_EIGHT_CHILD_NODES)
// The leaf of spheres[first, first + count) into *leaf; `materials` in the
// tree's order.
void fill_leaf_block(LeafBlock *leaf, int32_t first, int32_t count, const SurfaceMaterial materials[])
{
    *leaf = {};  // the lanes past count hold zeros, which meet nothing that is read
    leaf->first = first;
    leaf->count = count;
    for (int32_t i = 0; i < count; ++i) {
        const IndexedObject &item = scene_index.spheres[first + i];
        const SphereGeometry &s = item.sphere;
        leaf->centre[0][i] = s.center.x;
        leaf->centre[1][i] = s.center.y;
        leaf->centre[2][i] = s.center.z;
        leaf->centre_squares[i] = item.centre_squares;
        leaf->radius_squares[i] = (double)s.radius * s.radius;
        leaf->object[i] = item.object;
        leaf->order[i] = item.order;
        leaf->radius[i] = s.radius;
        leaf->material[i] = materials[first + i];
    }
}

// The spheres' materials in the tree's order, from `by_list` in list order
// (not from the scene's objects, whose lines lie far apart): one pass of
// reads that do not wait on each other, rather than reads scattered among
// each leaf's stores.
SurfaceMaterial *materials_in_tree_order(const SurfaceMaterial by_list[])
{
    int32_t count = scene_index.sphere_count;
    SurfaceMaterial *in_tree =
        (SurfaceMaterial *)checked_alloc_uncleared((long)count * (long)sizeof(SurfaceMaterial));
    for (int32_t i = 0; i < count; ++i)
        in_tree[i] = by_list[scene_index.spheres[i].order];
    return in_tree;
}

// Gives every leaf under the nodes a block of its own, in the order the
// nodes were made, and points the leaf at it.
void make_leaf_blocks(EightChildNode *nodes, const SurfaceMaterial by_list[])
{
    int32_t leaves = 0;
    for (int32_t n = 0; n < scene_index.node_count; ++n)
        for (int32_t child : nodes[n].child)
            leaves += child < 0;
    scene_index.leaf_blocks =
        (LeafBlock *)aligned_block((long)leaves * (long)sizeof(LeafBlock), &scene_index.leaf_block_memory);
    SurfaceMaterial *materials = materials_in_tree_order(by_list);
    for (int32_t n = 0; n < scene_index.node_count; ++n) {
        for (int32_t &child : nodes[n].child) {
            if (child >= 0)
                continue;
            int32_t block = scene_index.leaf_block_count++;
            fill_leaf_block(&scene_index.leaf_blocks[block], leaf_first(child), leaf_count(child), materials);
            child = leaf_child(block, leaf_count(child));
        }
    }
    free(materials);
}
#endif

}  // namespace

void free_scene_index()
{
    free_list_batches();
    free(scene_index.leaf_block_memory);
    free(scene_index.node_block);
    free(scene_index.spheres);
    free(scene_index.others);
    scene_index = {};
}

void build_scene_index(const BuildThreads *threads)
{
    static uint32_t builds;
    free_scene_index();  // of an earlier scene
    scene_index.build = ++builds;
    int32_t object_count = 0;
    for (const SceneObject *o = first_object(); o; o = o->next, ++object_count) {
        Place place = place_of(*o);
        scene_index.sphere_count += place == IN_TREE;
        scene_index.other_count += place == TESTED_ALWAYS;
    }
    if (scene_index.sphere_count < FEWEST_INDEXED) {
        // Too few for a tree: the list, in batches of spheres.
        scene_index = {};
        if constexpr (LIST_BATCHES_EXACT)
            build_list_batches();
        return;
    }
    // The index's blocks are not cleared: each part is written before it is
    // read (only the tree's nodes that are made are looked at).
    scene_index.spheres =
        (IndexedObject *)checked_alloc_uncleared((long)scene_index.sphere_count * (long)sizeof(IndexedObject));
    if (scene_index.other_count > 0)
        scene_index.others =
            (OtherObject *)checked_alloc_uncleared((long)scene_index.other_count * (long)sizeof(OtherObject));
    int32_t spheres = 0, others = 0, order = 0;
    SurfaceMaterial *materials = nullptr;  // by list order, for the leaves' blocks
#if defined(LUMO16_EIGHT_CHILD_NODES)
    if (lane_forms.eight_children)
        materials = (SurfaceMaterial *)checked_alloc_uncleared((long)object_count * (long)sizeof(SurfaceMaterial));
#endif
    for (const SceneObject *o = first_object(); o; o = o->next, ++order) {
        Place place = place_of(*o);
        if (place == IN_TREE) {
            scene_index.spheres[spheres++] = {o->sphere, centre_squares(o->sphere), o, order};
            if (materials)
                materials[order] = o->material;
        } else if (place == TESTED_ALWAYS) {
            scene_index.others[others++] = {*o, o, order};
        }
    }
    // A binary tree of n leaves has 2n - 1 nodes. (On DOS its memory stays
    // taken: only the last block goes back.)
    BinaryTree tree = {(BinaryNode *)checked_alloc_uncleared(2L * scene_index.sphere_count * (long)sizeof(BinaryNode))};
    build_tree(&tree, threads);
    // The binary tree goes back once folded: what the leaves' blocks need
    // next may take its room.
#if defined(LUMO16_EIGHT_CHILD_NODES)
    if (lane_forms.eight_children) {
        scene_index.eight_child_nodes = fold_tree<EightChildNode>(tree);
        free(tree.nodes);
        make_leaf_blocks(scene_index.eight_child_nodes, materials);
    } else
#endif
    {
        scene_index.four_child_nodes = fold_tree<FourChildNode>(tree);
        free(tree.nodes);
    }
    free(materials);
}
