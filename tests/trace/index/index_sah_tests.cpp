// SPDX-License-Identifier: MIT
// The heuristic's split in both forms of its boxes: the same parts, the
// same areas and the same order of items, bit for bit, so that a machine
// with AVX and one without build the same tree.
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <vector>

#include "test_support.h"
#include "trace/index/index_sah.h"

namespace {

struct Layout {
    const char *name;
    int count;
    float spread[3];  // of the centres on each axis
    float radius;     // at most; some radii negative, some zero
    float offset;
};

std::vector<IndexedObject> layout_items(const Layout &layout, std::mt19937 &random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<IndexedObject> items(layout.count);
    for (int i = 0; i < layout.count; ++i) {
        SphereGeometry &s = items[i].sphere;
        s.center = {layout.offset + layout.spread[0] * unit(random), layout.offset + layout.spread[1] * unit(random),
                    layout.offset + layout.spread[2] * unit(random)};
        s.radius = i % 7 == 3 ? 0.0f : layout.radius * unit(random);
        items[i].order = i;
    }
    return items;
}

TEST(SahSplitTest, BothFormsOfTheBoxesSplitAlike)
{
    if (lane_widths(4).size() < 2)
        GTEST_SKIP() << "this CPU has only the lanes' form";
    const Layout LAYOUTS[] = {
        {"cube", 2000, {10, 10, 10}, 0.5f, 0},
        {"small node", 5, {1, 1, 1}, 0.3f, 0},
        {"sixteen", 16, {3, 1, 2}, 2.0f, 0},
        {"a line", 300, {0, 50, 0}, 1.0f, 0},
        {"one point", 40, {0, 0, 0}, 1.0f, 0},
        {"around zero", 200, {1e-30f, 1e-30f, 1e-30f}, 1e-30f, 0},
        {"far out", 500, {1e3f, 1e3f, 1e3f}, 10.0f, 1e6f},
    };
    std::mt19937 random(26);
    for (const Layout &layout : LAYOUTS) {
        SCOPED_TRACE(layout.name);
        std::vector<IndexedObject> lanes_form = layout_items(layout, random);
        std::vector<IndexedObject> wide_form = lanes_form;
        SahParts by_lanes, by_wide;
        {
            LaneWidth two(2);
            by_lanes = sah_split(lanes_form.data(), layout.count);
        }
        {
            LaneWidth four(4);
            by_wide = sah_split(wide_form.data(), layout.count);
        }
        EXPECT_EQ(by_lanes.first, by_wide.first);
        EXPECT_TRUE(same_bits(by_lanes.area[0], by_wide.area[0]));
        EXPECT_TRUE(same_bits(by_lanes.area[1], by_wide.area[1]));
        EXPECT_EQ(memcmp(lanes_form.data(), wide_form.data(), lanes_form.size() * sizeof(IndexedObject)), 0);
    }
}

// The heuristic costs every split rather than halving the count: two
// clusters along x, 3 spheres and 13, are parted where they part.
TEST(SahSplitTest, TwoClustersArePartedWhereTheyPart)
{
    const int NEAR = 3;
    const int COUNT = 16;
    for (int width : lane_widths(4)) {
        SCOPED_TRACE(width);
        LaneWidth lanes(width);
        std::vector<IndexedObject> items(COUNT);
        for (int i = 0; i < COUNT; ++i) {
            items[i].sphere.center = {i < NEAR ? 0.0f : 100.0f, (float)(i % 4), (float)(i / 4)};
            items[i].sphere.radius = 0.5f;
            items[i].order = i;
        }
        SahParts parts = sah_split(items.data(), COUNT);
        ASSERT_TRUE(parts.first == NEAR || parts.first == COUNT - NEAR) << parts.first;
        float first_x = items[0].sphere.center.x;
        for (int i = 0; i < COUNT; ++i)
            EXPECT_EQ(items[i].sphere.center.x == first_x, i < parts.first) << i;
    }
}

}  // namespace
