#include "trace/scene_index.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "app/checked_alloc.h"
#include "trace/intersect.h"

SceneIndex scene_index;

namespace {

const int16_t LEAF_SIZE = 4;
// With fewer spheres the list walk is as quick as any index.
const int32_t FEWEST_INDEXED = 16;
const int SAH_BINS = 16;
// Below this depth splits follow the surface area heuristic, deeper ones
// halve, so that no tree is deeper than this plus log2 of the sphere count
// (31 at the most), and the traversal stack holds it.
const int SAH_DEPTH = 64;
const int STACK_SIZE = SAH_DEPTH + 40;

// Beyond these the float arithmetic of the sphere test is not bounded here
// (squares near the float range, or a segment so short that a = |D|^2 loses
// its precision): such spheres stay outside, such segments take the list.
const double LARGEST_INDEXED = 1e15;
const double SHORTEST_DIR2 = 1e-24;

// How far the float sphere test can stray from the exact geometry: a hit
// it finds lies within sqrt(r^2 + E) of the centre, where
//   E <= 2^-19 (|O - C| + r)^2 + 2^-48 (|C|^2 + |O|^2 + r^2)
// (the rounding of b, c and the discriminant, of the roots, and of the
// doubles that sum c). A node's box is widened by
//   2^-9 (far + r_max) + 2^-22 (reach + |O|),
// with `far` the L1 distance from O to the box's farthest corner (no less
// than the true distance) and reach the largest sqrt(|C|^2 + r^2): well
// above sqrt(E) for every sphere below it.
const double DISTANCE_ERROR = 0x1p-9;
const double MAGNITUDE_ERROR = 0x1p-22;
const double TINY_MARGIN = 1e-30;

// Infinities and NaN are told by their bits, not by comparisons: an x87
// emulator may answer a comparison with NaN either way.
bool finite_and_small(double v)
{
    const uint64_t EXPONENT_BITS = 0x7FF0000000000000ull;
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    return (bits & EXPONENT_BITS) != EXPONENT_BITS && fabs(v) < LARGEST_INDEXED;
}

bool indexable(const SceneObject &o)
{
    if (o.type != OBJECT_SPHERE)
        return false;
    const SphereGeometry &s = o.sphere;
    return finite_and_small(s.center.x) && finite_and_small(s.center.y) && finite_and_small(s.center.z) &&
           finite_and_small(s.radius);
}

double centre(const IndexedObject &item, int axis)
{
    const Vector3f &c = item.object->sphere.center;
    return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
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
    const SphereGeometry &s = item.object->sphere;
    double r = fabs((double)s.radius);
    double c[3] = {s.center.x, s.center.y, s.center.z};
    for (int k = 0; k < 3; ++k) {
        box->lo[k] = fmin(box->lo[k], c[k] - r);
        box->hi[k] = fmax(box->hi[k], c[k] + r);
    }
}

// Rounding the centre and half widths to float must never shrink the box:
// the half widths grow by what the centre moved and by a float's rounding.
const double BOX_SLACK = 0x1p-22;

void bound(IndexNode *node, const IndexedObject *items, int32_t count)
{
    Box box = EMPTY_BOX;
    double max_radius = 0;
    double max_reach = 0;
    for (int32_t i = 0; i < count; ++i) {
        grow(&box, items[i]);
        const SphereGeometry &s = items[i].object->sphere;
        double r = fabs((double)s.radius);
        double c[3] = {s.center.x, s.center.y, s.center.z};
        max_radius = fmax(max_radius, r);
        max_reach = fmax(max_reach, sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + r * r));
    }
    const double *lo = box.lo;
    const double *hi = box.hi;
    double half_sum = 0;
    for (int k = 0; k < 3; ++k) {
        double centre = (lo[k] + hi[k]) / 2;
        node->centre[k] = (float)centre;
        double moved = fabs(centre - node->centre[k]);
        node->half[k] = (float)((hi[k] - lo[k]) / 2 + moved + BOX_SLACK * (fabs(lo[k]) + fabs(hi[k])));
        half_sum += node->half[k];
    }
    // The L1 distance to the farthest corner is |O - centre|_1 + half_sum.
    node->fixed_margin = (float)((DISTANCE_ERROR * (half_sum + max_radius) + MAGNITUDE_ERROR * max_reach) * (1 + BOX_SLACK));
}

int widest_centre_axis(const IndexedObject *items, int32_t count)
{
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = fmin(lo[k], centre(items[i], k));
            hi[k] = fmax(hi[k], centre(items[i], k));
        }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[axis] - lo[axis])
            axis = k;
    return axis;
}

void merge(Box *box, const Box &other)
{
    for (int k = 0; k < 3; ++k) {
        box->lo[k] = fmin(box->lo[k], other.lo[k]);
        box->hi[k] = fmax(box->hi[k], other.hi[k]);
    }
}

double half_area(const Box &b)
{
    double x = b.hi[0] - b.lo[0], y = b.hi[1] - b.lo[1], z = b.hi[2] - b.lo[2];
    return x * y + y * z + z * x;
}

// The surface area heuristic over binned centres along `axis`: the number
// of items that go first, or 0 when no split beats keeping them together.
int32_t sah_split(IndexedObject *items, int32_t count, int axis)
{
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int32_t i = 0; i < count; ++i) {
        lo = fmin(lo, centre(items[i], axis));
        hi = fmax(hi, centre(items[i], axis));
    }
    if (!(hi > lo))
        return 0;
    double scale = SAH_BINS / (hi - lo);
    auto bin_of = [&](const IndexedObject &item) {
        int bin = (int)((centre(item, axis) - lo) * scale);
        return bin < 0 ? 0 : bin >= SAH_BINS ? SAH_BINS - 1 : bin;
    };
    Box boxes[SAH_BINS];
    int32_t counts[SAH_BINS] = {};
    for (Box &b : boxes)
        b = EMPTY_BOX;
    for (int32_t i = 0; i < count; ++i) {
        int bin = bin_of(items[i]);
        grow(&boxes[bin], items[i]);
        ++counts[bin];
    }
    // Costs of splitting after bin b, from both ends.
    double left_cost[SAH_BINS];
    Box running = EMPTY_BOX;
    int32_t n = 0;
    for (int b = 0; b < SAH_BINS; ++b) {
        merge(&running, boxes[b]);
        n += counts[b];
        left_cost[b] = n ? half_area(running) * n : 0;
    }
    running = EMPTY_BOX;
    n = 0;
    double best = HUGE_VAL;
    int best_bin = -1;
    for (int b = SAH_BINS - 1; b > 0; --b) {
        merge(&running, boxes[b]);
        n += counts[b];
        double cost = left_cost[b - 1] + (n ? half_area(running) * n : 0);
        if (n > 0 && n < count && cost < best) {
            best = cost;
            best_bin = b - 1;
        }
    }
    if (best_bin < 0)
        return 0;
    // Partition: the items of bins up to best_bin first.
    int32_t first = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (bin_of(items[i]) <= best_bin) {
            IndexedObject t = items[i];
            items[i] = items[first];
            items[first++] = t;
        }
    }
    return first;
}

// Builds the subtree of items[first, first + count) and returns its node.
int32_t build_node(int32_t first, int32_t count, int depth)
{
    int32_t index = scene_index.node_count++;
    IndexNode *node = &scene_index.nodes[index];
    IndexedObject *items = scene_index.spheres + first;
    bound(node, items, count);
    if (count <= LEAF_SIZE) {
        node->first = first;
        node->count = (int16_t)count;
        node->axis = 0;
        return index;
    }
    int axis = widest_centre_axis(items, count);
    int32_t split = depth < SAH_DEPTH ? sah_split(items, count, axis) : 0;
    if (split == 0) {
        split = count / 2;
        select_kth(items, count, split, axis);
    }
    build_node(first, split, depth + 1);  // the first child follows its parent
    int32_t second = build_node(first + split, count - split, depth + 1);
    node = &scene_index.nodes[index];
    node->first = second;
    node->count = 0;
    node->axis = (int16_t)axis;
    return index;
}

// The segment as the box tests need it, in double.
struct SegmentInfo {
    double origin[3];
    double dir[3];
    double inverse[3];  // a zero component gets a huge one of its own
    double sign[3];     // of the inverse: which side of a box comes first
    double origin_margin;  // the part of every margin that |O| makes
};

// For a direction component of 0: a box side on the origin's side gives a
// huge t, one across it a huge negative t, so the test needs no branch.
const double PARALLEL_INVERSE = 1e300;

SegmentInfo segment_info(RaySegment s)
{
    SegmentInfo info;
    double o[3] = {s.origin.x, s.origin.y, s.origin.z};
    double d[3] = {s.dir.x, s.dir.y, s.dir.z};
    for (int k = 0; k < 3; ++k) {
        info.origin[k] = o[k];
        info.dir[k] = d[k];
        info.inverse[k] = d[k] != 0 ? 1.0 / d[k] : PARALLEL_INVERSE;
        info.sign[k] = info.inverse[k] < 0 ? -1.0 : 1.0;
    }
    // The L1 norm is no less than |O|.
    info.origin_margin = MAGNITUDE_ERROR * (fabs(o[0]) + fabs(o[1]) + fabs(o[2])) + TINY_MARGIN;
    return info;
}

inline double larger(double a, double b)
{
    return a > b ? a : b;
}

inline double smaller(double a, double b)
{
    return a < b ? a : b;
}

// Whether the segment (t from 0 to 1) can reach the node's box widened by
// the sphere test's error; `enter` gets the t where it would come in.
inline bool may_reach(const IndexNode &node, const SegmentInfo &s, double *enter)
{
    double to_centre[3];
    double far = 0;
    for (int k = 0; k < 3; ++k) {
        to_centre[k] = node.centre[k] - s.origin[k];
        far += fabs(to_centre[k]);
    }
    double margin = DISTANCE_ERROR * far + node.fixed_margin + s.origin_margin;
    double t_in = 0.0;
    double t_out = 1.0;
    for (int k = 0; k < 3; ++k) {
        double reach = (node.half[k] + margin) * s.sign[k];
        t_in = larger(t_in, (to_centre[k] - reach) * s.inverse[k]);
        t_out = smaller(t_out, (to_centre[k] + reach) * s.inverse[k]);
    }
    *enter = t_in;
    return t_in <= t_out;
}

// The list walk's rule, for candidates met in any order.
struct Nearest {
    const SceneObject *object = nullptr;
    float t = 0;
    int32_t order = 0;

    void offer(const IndexedObject &item, float candidate_t)
    {
        if (!object || candidate_t < t || (candidate_t == t && item.order < order)) {
            object = item.object;
            t = candidate_t;
            order = item.order;
        }
    }
};

// The child nearer the segment's start goes on top: it holds the nearer
// hits and the likelier blockers.
void push_children(const IndexNode &node, const SegmentInfo &info, int32_t *stack, int *top)
{
    int32_t first_child = (int32_t)(&node - scene_index.nodes) + 1;
    bool forward = info.dir[node.axis] >= 0;
    stack[(*top)++] = forward ? node.first : first_child;
    stack[(*top)++] = forward ? first_child : node.first;
}

}  // namespace

void free_scene_index()
{
    free(scene_index.nodes);
    free(scene_index.spheres);
    free(scene_index.others);
    scene_index = {};
}

void build_scene_index()
{
    int32_t count = 0;
    for (const SceneObject *o = first_object(); o; o = o->next)
        ++count;
    scene_index = {};
    if (count == 0)
        return;
    scene_index.spheres = (IndexedObject *)checked_alloc((long)count * (long)sizeof(IndexedObject));
    scene_index.others = (IndexedObject *)checked_alloc((long)count * (long)sizeof(IndexedObject));
    int32_t order = 0;
    for (const SceneObject *o = first_object(); o; o = o->next, ++order) {
        IndexedObject item = {o, order};
        if (indexable(*o))
            scene_index.spheres[scene_index.sphere_count++] = item;
        else
            scene_index.others[scene_index.other_count++] = item;
    }
    if (scene_index.sphere_count < FEWEST_INDEXED) {
        free_scene_index();
        return;
    }
    scene_index.nodes = (IndexNode *)checked_alloc(2L * scene_index.sphere_count * (long)sizeof(IndexNode));
    build_node(0, scene_index.sphere_count, 0);
}

bool index_can_answer(RaySegment s)
{
    const float v[6] = {s.origin.x, s.origin.y, s.origin.z, s.dir.x, s.dir.y, s.dir.z};
    for (float x : v)
        if (!finite_and_small(x))
            return false;
    return vec_dot(s.dir, s.dir) >= SHORTEST_DIR2;
}

const SceneObject *index_nearest_hit(RaySegment segment, HitRecord *hit)
{
    Nearest best;
    float t;
    for (int32_t i = 0; i < scene_index.other_count; ++i) {
        const IndexedObject &item = scene_index.others[i];
        if (object_hit_t(*item.object, segment, &t))
            best.offer(item, t);
    }

    SegmentInfo info = segment_info(segment);
    // Children are tested when their parent is opened, and the nearer one
    // opened first; a node entered beyond the best hit cannot hold a nearer.
    struct Pending {
        int32_t node;
        double enter;
    } stack[STACK_SIZE];
    int top = 0;
    double enter;
    if (may_reach(scene_index.nodes[0], info, &enter))
        stack[top++] = {0, enter};
    while (top > 0) {
        Pending pending = stack[--top];
        if (best.object && pending.enter > best.t)
            continue;
        const IndexNode &node = scene_index.nodes[pending.node];
        if (node.count == 0) {
            int32_t a = pending.node + 1;
            int32_t b = node.first;
            double enter_a = 0, enter_b = 0;
            bool reach_a = may_reach(scene_index.nodes[a], info, &enter_a);
            bool reach_b = may_reach(scene_index.nodes[b], info, &enter_b);
            if (reach_a && reach_b && enter_a > enter_b) {
                stack[top++] = {a, enter_a};
                stack[top++] = {b, enter_b};
            } else {
                if (reach_b)
                    stack[top++] = {b, enter_b};
                if (reach_a)
                    stack[top++] = {a, enter_a};
            }
            continue;
        }
        for (int32_t i = node.first; i < node.first + node.count; ++i) {
            const IndexedObject &item = scene_index.spheres[i];
            if (sphere_hit_t(item.object->sphere, segment, &t))
                best.offer(item, t);
        }
    }
    if (best.object)
        object_record(*best.object, segment, best.t, hit);
    return best.object;
}

const SceneObject *index_any_hit(RaySegment segment)
{
    for (int32_t i = 0; i < scene_index.other_count; ++i)
        if (intersect_object(*scene_index.others[i].object, segment, nullptr))
            return scene_index.others[i].object;
    SegmentInfo info = segment_info(segment);
    int32_t stack[STACK_SIZE];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const IndexNode &node = scene_index.nodes[stack[--top]];
        double enter;
        if (!may_reach(node, info, &enter))
            continue;
        if (node.count == 0) {
            push_children(node, info, stack, &top);
            continue;
        }
        for (int32_t i = node.first; i < node.first + node.count; ++i)
            if (intersect_sphere(scene_index.spheres[i].object->sphere, segment, nullptr))
                return scene_index.spheres[i].object;
    }
    return nullptr;
}
