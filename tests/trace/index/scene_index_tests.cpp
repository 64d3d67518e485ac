// SPDX-License-Identifier: MIT
// The spatial index against the plain list walk, record by record, over
// millions of segments of the kinds that stress the sphere test's rounding.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/host/workers.h"
#include "platform/platform.h"
#include "scene/scene_model.h"
#include "segment_kinds.h"
#include "test_support.h"
#include "trace/hit_search.h"
#include "trace/kernels/sphere_test.h"
#include "trace/index/scene_index.h"
#include "trace/index/leaf_lanes.h"
#include "trace/intersect.h"
#include "trace/list_batches.h"
#include "trace/shade.h"

namespace {

class SceneIndexTest : public ::testing::Test {
protected:
    void TearDown() override { free_scene_index(); }

    // Random spheres (some exact duplicates, for ties) and two planes, and
    // more planes at random if asked; under the index, or few enough for
    // the list's batches.
    void make_scene(std::mt19937 &random, const World &w, int count, bool indexed = true, int more_planes = 0,
                    int lights = 0)
    {
        std::uniform_real_distribution<double> place(-50, 50);
        std::string text;
        char line[256];
        for (int i = 0; i < count; ++i) {
            SphereGeometry s = random_sphere(random, w, i);
            // Each sphere a colour of its own, so that a material taken
            // from the wrong sphere shows.
            snprintf(line, sizeof line, "s %.9g %.9g %.9g %.9g %d 1 1 10 0.5\n", s.center.x, s.center.y, s.center.z,
                     s.radius, i);
            text += line;
            if (i % 17 == 0)
                text += line;  // a twin, met at exactly the same t
        }
        snprintf(line, sizeof line, "p 0 %.9g 0 0 1 1 1 0 0 0.1 1 0.2\n", -20 * w.scale + w.offset);
        text += line;
        snprintf(line, sizeof line, "p %.9g 0 0 0 1 1 1 0 0 1 0 0\n", 60 * w.scale + w.offset);
        text += line;
        for (int i = 0; i < lights; ++i) {
            snprintf(line, sizeof line, "l %.9g %.9g %.9g\n", place(random) * w.scale + w.offset,
                     (70 + place(random)) * w.scale + w.offset, place(random) * w.scale + w.offset);
            text += line;
        }
        for (int i = 0; i < more_planes; ++i) {
            snprintf(line, sizeof line, "p %.9g %.9g %.9g 0 1 1 1 0 0 %.9g %.9g %.9g\n",
                     place(random) * w.scale + w.offset, place(random) * w.scale + w.offset,
                     place(random) * w.scale + w.offset, place(random), place(random), place(random));
            text += line;
        }
        load_scene_text(text);
        build_scene_index();
        if (indexed)
            ASSERT_GT(scene_index.node_count, 0);
        else
            ASSERT_TRUE(list_batches.built || !LIST_BATCHES_EXACT);
    }

    static const SphereGeometry &some_sphere(std::mt19937 &random)
    {
        if (scene_index.sphere_count > 0) {
            int32_t i = (int32_t)(random() % (uint32_t)scene_index.sphere_count);
            return scene_index.spheres[i].object->sphere;
        }
        std::vector<const SceneObject *> spheres;
        for (const SceneObject *o = first_object(); o; o = o->next) {
            if (o->type == OBJECT_SPHERE)
                spheres.push_back(o);
        }
        return spheres[random() % spheres.size()]->sphere;
    }

    static RaySegment random_segment(std::mt19937 &random, const World &w)
    {
        return ::random_segment(random, w, [&]() -> const SphereGeometry & { return some_sphere(random); });
    }

    // Runs `count` segments; returns how many met something (so that a test
    // of nothing but misses shows up).
    static int compare(std::mt19937 &random, const World &w, int count)
    {
        int hits = 0;
        // Groups of one to NEAREST_AT_ONCE segments, searched together.
        RaySegment group[NEAREST_AT_ONCE];
        const SceneObject *group_list[NEAREST_AT_ONCE];
        HitRecord group_list_hits[NEAREST_AT_ONCE];
        int grouped = 0;
        int group_size = 1;
        for (int i = 0; i < count; ++i) {
            RaySegment s = random_segment(random, w);
            HitRecord by_list, by_index;
            memset(&by_list, 0, sizeof by_list);
            memset(&by_index, 0, sizeof by_index);
            const SceneObject *a = list_nearest_hit(s, &by_list);
            const SurfaceMaterial *surface = nullptr;
            const SceneObject *b = nearest_hit(s, &by_index, &surface);
            bool same = a == b && (!a || (memcmp(&by_list, &by_index, sizeof by_list) == 0 &&
                                          memcmp(surface, &b->material, sizeof(SurfaceMaterial)) == 0));
            group[grouped] = s;
            group_list[grouped] = a;
            group_list_hits[grouped++] = by_list;
            if (grouped == group_size) {
                HitRecord group_hits[NEAREST_AT_ONCE];
                const SceneObject *found[NEAREST_AT_ONCE];
                const SurfaceMaterial *surfaces[NEAREST_AT_ONCE];
                memset(group_hits, 0, sizeof group_hits);
                nearest_hits(group, grouped, group_hits, found, surfaces);
                // The material to shade with, wherever it is kept, is the object's.
                for (int k = 0; k < grouped; ++k)
                    same = same && found[k] == group_list[k] &&
                           (!found[k] || (memcmp(&group_hits[k], &group_list_hits[k], sizeof(HitRecord)) == 0 &&
                                          memcmp(surfaces[k], &found[k]->material, sizeof(SurfaceMaterial)) == 0));
                grouped = 0;
                group_size = group_size % NEAREST_AT_ONCE + 1;
            }
            bool blocked = list_any_hit(s) != nullptr;
            // And the shadow tests of one point: this segment and nine more
            // from its origin, on lights that fill two lanes five times, or
            // four lanes twice and then two; the tree walks them as a group
            // of eight and one of two.
            const int LIGHTS[] = {0, 1, 3, 5, 6, 8, 9, 11, 13, 15};
            Vector3f to_light[MAX_LIGHTS] = {};
            uint32_t wanted = 0, expected = 0;
            for (int light : LIGHTS) {
                to_light[light] = light == 0 ? s.dir : vec_sub(some_sphere(random).center, s.origin);
                wanted |= 1u << light;
                expected |= (uint32_t)(list_any_hit({s.origin, to_light[light]}) != nullptr) << light;
            }
            bool same_block = blocked == (any_hit(s) != nullptr) && blocked == light_blocked(s, 0) &&
                              lights_blocked(s.origin, to_light, wanted) == expected;
            if (!same || !same_block) {
                ADD_FAILURE() << "segment " << i << " from (" << s.origin.x << ", " << s.origin.y << ", "
                              << s.origin.z << ") along (" << s.dir.x << ", " << s.dir.y << ", " << s.dir.z
                              << "): nearest " << (same ? "agrees" : "differs") << ", blocking "
                              << (same_block ? "agrees" : "differs");
                return hits;
            }
            hits += a != nullptr;
        }
        return hits;
    }
};

// What the index holds, field by field (the records' padding is no part of
// it): every node's lanes, and which object each sphere and other is.
std::vector<uint8_t> index_bytes()
{
    std::vector<uint8_t> bytes;
    auto add = [&bytes](const void *data, size_t size) {
        const uint8_t *p = (const uint8_t *)data;
        bytes.insert(bytes.end(), p, p + size);
    };
    // A node is lanes of floats and child numbers, with no padding.
    static_assert(sizeof(FourChildNode) == 7 * sizeof(Lanes) + LANES * sizeof(int32_t));
    static_assert(sizeof(EightChildNode) == 8 * EightChildNode::WIDTH * sizeof(float));
    if (scene_index.eight_child_nodes)
        add(scene_index.eight_child_nodes, (size_t)scene_index.node_count * sizeof(EightChildNode));
    else
        add(scene_index.four_child_nodes, (size_t)scene_index.node_count * sizeof(FourChildNode));
    for (int32_t i = 0; i < scene_index.sphere_count; ++i) {
        const IndexedObject &s = scene_index.spheres[i];
        add(&s.sphere.center, sizeof s.sphere.center);
        add(&s.sphere.radius, sizeof s.sphere.radius);
        add(&s.centre_squares, sizeof s.centre_squares);
        add(&s.object, sizeof s.object);
        add(&s.order, sizeof s.order);
    }
    for (int32_t i = 0; i < scene_index.other_count; ++i) {
        add(&scene_index.others[i].object, sizeof(const SceneObject *));
        add(&scene_index.others[i].order, sizeof(int32_t));
    }
    return bytes;
}

TEST_F(SceneIndexTest, EveryThreadCountBuildsTheSameIndex)
{
    for (int lanes : lane_widths(4)) {  // nodes of four children, and of eight
        LaneWidth width(lanes);
        bool wide = lanes == 4;
        std::mt19937 random(13);
        make_scene(random, {1, 0}, 5000);
        ASSERT_EQ(scene_index.eight_child_nodes != nullptr, wide);
        std::vector<uint8_t> one = index_bytes();
        int32_t nodes = scene_index.node_count;
        for (int16_t threads : {2, 3, 8, 15}) {
            set_thread_count(threads);
            BuildThreads shared = {threads, platform_start_workers, platform_join_workers};
            free_scene_index();
            build_scene_index(&shared);
            set_thread_count(1);
            EXPECT_EQ(scene_index.node_count, nodes) << threads;
            EXPECT_TRUE(index_bytes() == one) << threads << " threads";
        }
    }
}

TEST_F(SceneIndexTest, SmallScenesKeepTheListWalk)
{
    load_scene_text("s 0 0 5 1 1 0 0 10 0\ns 3 0 5 1 1 0 0 10 0\np 0 -1 0 0 1 1 1 0 0 0 1 0\n");
    build_scene_index();
    EXPECT_EQ(scene_index.node_count, 0);
}

TEST_F(SceneIndexTest, AgreesWithTheListWalkEverywhere)
{
    const int SEGMENTS_PER_WORLD = 250000;
    std::mt19937 random(20261222);
    for (int lanes : lane_widths(4)) {  // nodes of four children, and of eight
        LaneWidth width(lanes);
        bool wide = lanes == 4;
        for (const World &w : WORLDS) {
            SCOPED_TRACE(testing::Message() << "scale " << w.scale << " offset " << w.offset << ", "
                                            << (wide ? "eight" : "four") << " children a node");
            make_scene(random, w, 150);
            ASSERT_EQ(scene_index.eight_child_nodes != nullptr, wide);
            int hits = compare(random, w, SEGMENTS_PER_WORLD);
            EXPECT_GT(hits, SEGMENTS_PER_WORLD / 5);
        }
    }
}

// A small scene's list, two spheres at a time, against the walk one by
// one: the same winner and record, bit for bit, and the same blocking.
// Segments traced in groups, their nearest hits found together, give each
// one's colour to the bit as when traced alone: groups of unrelated
// segments, and groups from one point (as a camera's), along any
// directions or along nearly the same one.
TEST_F(SceneIndexTest, GroupsOfSegmentsShadeAsEachAlone)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> nudge(-0.02, 0.02);
    // Under the index, and small scenes, whose groups go depth by depth, and
    // with one or two lights test their shadow segments together.
    struct Scene {
        int spheres, lights;
    };
    for (Scene scene : {Scene{400, 3}, Scene{3, 1}, Scene{3, 2}, Scene{14, 2}, Scene{14, 3}})
    for (int lanes : lane_widths()) {
        LaneWidth width(lanes);
        int spheres = scene.spheres;
        make_scene(random, {1, 0}, spheres, spheres > 100, 0, scene.lights);
        int lit = 0;
        for (int i = 0; i < 30000; ++i) {
            int count = i % NEAREST_AT_ONCE + 1;
            int kind = i / NEAREST_AT_ONCE % 3;  // unrelated, from one point, and nearly parallel too
            RaySegment group[NEAREST_AT_ONCE];
            for (int k = 0; k < count; ++k) {
                group[k] = random_segment(random, {1, 0});
                if (k > 0 && kind > 0)
                    group[k].origin = group[0].origin;
                if (k > 0 && kind == 2)
                    group[k].dir = {(float)(group[0].dir.x * (1 + nudge(random))),
                                    (float)(group[0].dir.y * (1 + nudge(random))),
                                    (float)(group[0].dir.z * (1 + nudge(random)))};
            }
            Vector3f together[NEAREST_AT_ONCE];
            cast_rays(group, count, together);
            for (int k = 0; k < count; ++k) {
                Vector3f alone = cast_ray(group[k], 0);
                ASSERT_EQ(memcmp(&alone, &together[k], sizeof alone), 0)
                    << spheres << " spheres, " << scene.lights << " lights, group " << i << ", segment " << k
                    << ", " << lanes << " lanes";
                lit += alone.x > AMBIENT_COLOR.x;
            }
        }
        EXPECT_GT(lit, 5000);
    }
}

TEST_F(SceneIndexTest, SmallScenesInBatchesAgreeWithTheListWalk)
{
    const int SEGMENTS_PER_SCENE = 20000;
    std::mt19937 random(20261224);
    for (int lanes : lane_widths(4)) {  // the shadow tests' lanes
        LaneWidth width(lanes);
        for (const World &w : WORLDS) {
            for (int spheres : {1, 2, 3, 7, 14}) {
                SCOPED_TRACE(testing::Message() << "scale " << w.scale << " offset " << w.offset << ", " << spheres
                                                << " spheres, " << lanes << " lanes");
                make_scene(random, w, spheres, false);
                int hits = compare(random, w, SEGMENTS_PER_SCENE);
                EXPECT_GT(hits, SEGMENTS_PER_SCENE / 10);
            }
        }
        // More planes than the shadow tests share a point's terms for.
        make_scene(random, WORLDS[0], 3, false, 40);
        EXPECT_GT(compare(random, WORLDS[0], SEGMENTS_PER_SCENE), SEGMENTS_PER_SCENE / 10);
    }
    // A plane before a sphere in the list (each line goes to its head), the
    // sphere touching it, both met at t = 0.5: the list's first object wins,
    // whichever the batches try first.
    load_scene_text("s 0 1 0 1 1 0 0 10 0\np 0 0 0 0 1 1 1 0 0 0 1 0\n");
    build_scene_index();
    ASSERT_EQ(first_object()->type, OBJECT_PLANE);
    HitRecord hit;
    RaySegment up = {{0, -5, 0}, {0, 10, 0}};
    EXPECT_EQ(nearest_hit(up, &hit), first_object());
    EXPECT_EQ(hit.t, 0.5f);
}

// The index's own sphere test, met for every sphere and not only for the
// winners: the same answer and the same t, bit for bit, as sphere_hit_t.
#if defined(__SSE2__)
// The leaf test in lanes for a leaf's block, where the CPU has AVX.
AVX_FUNCTION int lanes_answer(const SegmentTerms &terms, const LeafBlock &leaf, float t[SPHERE_LANES])
{
    return leaf_hits(leaf, segment_columns(terms), t);
}
#endif

// The index's sphere test, and (where the CPU has AVX) its test of four at
// once, against sphere_hit_t.
TEST_F(SceneIndexTest, ItsSphereTestIsTheSphereTest)
{
    const World worlds[] = {WORLDS[0], WORLDS[1], WORLDS[3]};
    std::mt19937 random(7);
    for (const World &w : worlds) {
        SCOPED_TRACE(testing::Message() << "scale " << w.scale << " offset " << w.offset);
        make_scene(random, w, 60);
#if defined(__SSE2__)
        // Every indexed sphere in exactly one leaf's block.
        std::vector<int> blocks_of(scene_index.sphere_count, 0);
        for (int32_t b = 0; b < scene_index.leaf_block_count; ++b)
            for (int32_t k = 0; k < scene_index.leaf_blocks[b].count; ++k)
                ++blocks_of.at(scene_index.leaf_blocks[b].first + k);
        if (scene_index.eight_child_nodes) {
            EXPECT_EQ(std::count(blocks_of.begin(), blocks_of.end(), 1), scene_index.sphere_count);
        }
#endif
        int hits = 0;
        for (int i = 0; i < 20000; ++i) {
            RaySegment s = random_segment(random, w);
            if (!index_can_answer(s))
                continue;
            SegmentTerms terms = segment_terms(s);
            for (int32_t k = 0; k < scene_index.sphere_count; ++k) {
                const IndexedObject &item = scene_index.spheres[k];
                float t_list = 0, t_index = 0;
                int by_list = sphere_hit_t(item.sphere, s, &t_list);
                int by_index = indexed_sphere_hit_t(item.sphere, item.centre_squares, terms, &t_index);
                ASSERT_EQ(by_list, by_index) << "segment " << i << ", sphere " << k;
                if (by_list) {
                    ASSERT_EQ(float_bits(t_list), float_bits(t_index)) << "segment " << i << ", sphere " << k;
                }
                hits += by_list;
            }
#if defined(__SSE2__)
            if (!scene_index.eight_child_nodes)
                continue;
            for (int32_t b = 0; b < scene_index.leaf_block_count; ++b) {
                const LeafBlock &leaf = scene_index.leaf_blocks[b];
                int32_t first = leaf.first, count = leaf.count;
                float t_lanes[SPHERE_LANES];
                int met = lanes_answer(terms, leaf, t_lanes);
                for (int32_t k = 0; k < count; ++k) {
                    const IndexedObject &item = scene_index.spheres[first + k];
                    float t_one = 0;
                    int by_one = indexed_sphere_hit_t(item.sphere, item.centre_squares, terms, &t_one);
                    ASSERT_EQ(by_one, met >> k & 1) << "segment " << i << ", sphere " << first + k;
                    if (by_one) {
                        ASSERT_EQ(float_bits(t_one), float_bits(t_lanes[k])) << "segment " << i << ", sphere "
                                                                             << first + k;
                    }
                }
                ASSERT_EQ(met >> count, 0);
            }
#endif
        }
        EXPECT_GT(hits, 1000);
    }
}

// The bound the boxes' margin is made from (index_box.cpp): a hit the
// float sphere test reports lies within r + 2^-11 (1 + 2^-10) (|O - C| + r)
// of the centre, plus a share of the numbers' magnitude. Segments aimed
// just past the surface, from near and far, look for the worst.
TEST(IndexMargin, BoundsTheSphereTestsError)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> normal(0, 1);
    auto direction = [&] {
        double v[3] = {normal(random), normal(random), normal(random)};
        double length = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::vector<double>{v[0] / length, v[1] / length, v[2] / length};
    };
    double worst = 0;  // the largest (distance - r) / (|O - C| + r) met
    for (int i = 0; i < 1000000; ++i) {
        double r = pow(10.0, 3 * unit(random) - 2);
        double place = pow(10.0, 6 * unit(random) - 2);
        SphereGeometry sphere = {{(float)(place * normal(random)), (float)(place * normal(random)),
                                  (float)(place * normal(random))},
                                 (float)r};
        r = sphere.radius;
        std::vector<double> n = direction(), m = direction();
        double across = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
        for (int k = 0; k < 3; ++k)
            m[k] -= across * n[k];  // m now square to n
        double m_length = sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        double away = r * pow(10.0, 5 * unit(random));
        double past = r + unit(random) * 0x1p-10 * (away + r);
        const double c[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
        float o[3], d[3];
        for (int k = 0; k < 3; ++k) {
            o[k] = (float)(c[k] + away * n[k]);
            d[k] = (float)(2 * (c[k] + past * m[k] / m_length - o[k]));
        }
        RaySegment segment = {{o[0], o[1], o[2]}, {d[0], d[1], d[2]}};
        float t;
        if (!sphere_hit_t(sphere, segment, &t))
            continue;
        double to_centre = 0, from_centre = 0, centre_square = 0, origin_square = 0;
        for (int k = 0; k < 3; ++k) {
            double point = (double)o[k] + (double)t * d[k];
            to_centre += (o[k] - c[k]) * (o[k] - c[k]);
            from_centre += (point - c[k]) * (point - c[k]);
            centre_square += c[k] * c[k];
            origin_square += (double)o[k] * o[k];
        }
        double w = sqrt(to_centre) + r;
        double excess = sqrt(from_centre) - r;
        double magnitude = sqrt(centre_square + r * r) + sqrt(origin_square);
        ASSERT_LE(excess, 0x1p-11 * (1 + 0x1p-10) * w + 0x1p-24 * magnitude) << "segment " << i;
        worst = std::max(worst, excess / w);
    }
    // The segments came near the bound.
    EXPECT_GT(worst, 0x1p-11 * 0.9);
}

TEST_F(SceneIndexTest, AnswersOnlyForNumbersItCanBound)
{
    const float BELOW_1E15 = 999999986991104.0f;  // the largest float under 10^15
    const float ABOVE_1E15 = 1000000054099968.0f;
    struct Case {
        RaySegment segment;
        bool answers;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}}, true},
        {{{BELOW_1E15, -BELOW_1E15, 0}, {0, 0, -BELOW_1E15}}, true},
        {{{ABOVE_1E15, 0, 0}, {1, 0, 0}}, false},
        {{{0, 0, 0}, {0, -ABOVE_1E15, 0}}, false},
        {{{0, INFINITY, 0}, {1, 0, 0}}, false},
        {{{0, 0, 0}, {0, 0, NAN}}, false},
        {{{0, 0, 0}, {1.001e-12f, 0, 0}}, true},  // |D|^2 just over 1e-24
        {{{0, 0, 0}, {1e-12f, 0, 0}}, false},     // just under: too short to bound
    };
    for (const Case &c : cases)
        EXPECT_EQ(index_can_answer(c.segment), c.answers)
            << "(" << c.segment.origin.x << ", " << c.segment.origin.y << ", " << c.segment.origin.z << ") along ("
            << c.segment.dir.x << ", " << c.segment.dir.y << ", " << c.segment.dir.z << ")";
}

void deep_tree_agrees(int lanes, double x);

// Spheres spaced ever wider along a line make the area heuristic split one
// off at a time: a tree as deep as the build allows, which the walks'
// stacks must hold.
TEST_F(SceneIndexTest, DeepTreesAgreeToo)
{
    std::string text;
    double x = 0;
    for (int i = 0; i < 400; ++i) {
        text += "s " + std::to_string(x) + " 0 0 0.5 1 1 1 10 0\n";
        x += 1.0 + 0.05 * i * i;
    }
    load_scene_text(text);
    for (int lanes : lane_widths(4))  // nodes of four children, and of eight
        deep_tree_agrees(lanes, x);
}

void deep_tree_agrees(int lanes, double x)
{
    LaneWidth width(lanes);
    build_scene_index();
    ASSERT_GT(scene_index.node_count, 0);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> along(-10, x + 10), across(-2, 2);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        RaySegment s = {{(float)along(random), (float)across(random), (float)across(random)},
                        {(float)(along(random) - along(random)), (float)across(random), (float)across(random)}};
        HitRecord by_list, by_index;
        memset(&by_list, 0, sizeof by_list);
        memset(&by_index, 0, sizeof by_index);
        const SceneObject *a = list_nearest_hit(s, &by_list);
        const SceneObject *b = nearest_hit(s, &by_index);
        ASSERT_EQ(a, b) << "segment " << i;
        ASSERT_TRUE(!a || memcmp(&by_list, &by_index, sizeof by_list) == 0) << "segment " << i;
        ASSERT_EQ(list_any_hit(s) != nullptr, any_hit(s) != nullptr) << "segment " << i;
        hits += a != nullptr;
    }
    EXPECT_GT(hits, 1000);
}

// Layouts that give the tree's splits nothing to weigh on some axis, or on
// every one: the build must still end, and the index still agree.
TEST_F(SceneIndexTest, LayoutsWithoutSpreadAgreeToo)
{
    struct Layout {
        const char *name;
        double step[3];  // between one sphere's centre and the next's
    };
    const Layout LAYOUTS[] = {
        {"one centre", {0, 0, 0}},
        {"a line", {0, 0.25, 0}},
        {"a plane", {0.5, 0, 0.125}},
        {"steps below a float's spacing", {1e-9, 0, 1e-9}},
    };
    for (const Layout &layout : LAYOUTS) {
        std::string text;
        char line[160];
        for (int i = 0; i < 300; ++i) {
            double wave = (double)(i % 7) - (double)(i % 3) * 2.5;  // not monotonic
            snprintf(line, sizeof line, "s %.12g %.12g %.12g %.9g 1 1 1 10 0\n", 3 + layout.step[0] * wave * i,
                     layout.step[1] * i, layout.step[2] * wave, 0.05 + 0.01 * (i % 11));
            text += line;
        }
        load_scene_text(text);
        for (int lanes : lane_widths(4)) {
            LaneWidth width(lanes);
            build_scene_index();
            ASSERT_GT(scene_index.node_count, 0) << layout.name;
            std::mt19937 random(5);
            std::uniform_real_distribution<double> around(-4, 4);
            int hits = 0;
            for (int i = 0; i < 4000; ++i) {
                const SphereGeometry &aim = some_sphere(random);
                RaySegment s = {{(float)around(random), (float)around(random), (float)around(random)}, {}};
                s.dir = {(float)(2 * ((double)aim.center.x - s.origin.x) + 0.1 * around(random)),
                         (float)(2 * ((double)aim.center.y - s.origin.y)),
                         (float)(2 * ((double)aim.center.z - s.origin.z) + 0.1 * around(random))};
                HitRecord by_list, by_index;
                memset(&by_list, 0, sizeof by_list);
                memset(&by_index, 0, sizeof by_index);
                const SceneObject *a = list_nearest_hit(s, &by_list);
                ASSERT_EQ(a, nearest_hit(s, &by_index)) << layout.name << ", segment " << i;
                ASSERT_TRUE(!a || memcmp(&by_list, &by_index, sizeof by_list) == 0) << layout.name;
                ASSERT_EQ(list_any_hit(s) != nullptr, any_hit(s) != nullptr) << layout.name << ", segment " << i;
                hits += a != nullptr;
            }
            EXPECT_GT(hits, 1000) << layout.name;
            free_scene_index();
        }
    }
}

// Enough spheres far off for the index to be built at all.
std::string far_spheres()
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "s " + std::to_string(100 + 3 * i) + " 50 50 1 1 1 1 0 0\n";
    return text;
}

TEST_F(SceneIndexTest, TiesGoToTheObjectNearerTheListHead)
{
    // The same sphere three times, then elsewhere: the index must pick the
    // last line of the file, as the walk does.
    load_scene_text("s 0 0 5 1 1 0 0 10 0\ns 0 0 5 1 0 1 0 10 0\ns 0 0 5 1 0 0 1 10 0\n"
                    "s 9 9 9 1 1 1 1 0 0\ns -9 9 9 1 1 1 1 0 0\ns 9 -9 9 1 1 1 1 0 0\n" + far_spheres());
    build_scene_index();
    ASSERT_GT(scene_index.node_count, 0);
    HitRecord hit;
    const SceneObject *o = nearest_hit({{0, 0, 0}, {0, 0, 10}}, &hit);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(same_bits(o->material.color, {0, 0, 1}));
}

TEST_F(SceneIndexTest, NumbersItCannotBoundStayOutside)
{
    // Three spheres it cannot bound and a plane stay outside the tree; the
    // last sphere, of radius 0 (never met, NaN or not), goes nowhere.
    load_scene_text("s 0 0 5 1 1 0 0 10 0\ns 1e30 0 0 1 1 0 0 10 0\ns 0 0 0 inf 1 0 0 10 0\n"
                    "s nan 0 0 1 1 0 0 10 0\np 0 -1 0 0 1 1 1 0 0 0 1 0\ns nan 0 0 0 1 1 1 0 0\n" +
                    far_spheres());
    build_scene_index();
    EXPECT_EQ(scene_index.sphere_count, 21);
    EXPECT_EQ(scene_index.other_count, 4);
    // A segment of huge numbers takes the list walk, and so agrees.
    RaySegment s = {{0, 0, -1e20f}, {0, 0, 3e20f}};
    HitRecord a, b;
    EXPECT_EQ(list_nearest_hit(s, &a), nearest_hit(s, &b));
    EXPECT_FALSE(index_can_answer(s));
}

}  // namespace
