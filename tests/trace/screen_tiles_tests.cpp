// SPDX-License-Identifier: MIT
// The screen's tiles: every sphere a primary segment meets is on its
// pixel's tile, spheres that graze the pixels at the tiles' edges
// included, so the tile's search is the full one to the bit.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/frame.h"
#include "platform/host/workers.h"
#include "platform/platform.h"
#include "scene/scene_model.h"
#include "grazing.h"
#include "segment_kinds.h"
#include "test_support.h"
#include "trace/camera.h"
#include "trace/hit_search.h"
#include "trace/index/scene_index.h"
#include "trace/intersect.h"
#include "trace/screen_tiles.h"

namespace {

const int16_t SIZES[][2] = {{320, 200}, {320, 240}};

bool tile_has(int16_t px, int16_t py, const SceneObject *object)
{
    ObjectRun tile;
    if (!screen_tile_of(px, px, py, &tile))
        return false;
    for (int32_t i = 0; i < tile.count; ++i) {
        if (tile.objects[i] == object)
            return true;
    }
    return false;
}

// A pixel on an edge of its tile, and the way out of the tile there.
struct EdgePixel {
    int16_t x, y;
    int side;  // 0 left, 1 right, 2 top, 3 bottom
};

EdgePixel random_edge_pixel(std::mt19937 &random)
{
    int side = (int)(random() % 4);
    int16_t x = (int16_t)(random() % (uint32_t)xres), y = (int16_t)(random() % (uint32_t)yres);
    if (side < 2)
        x = (int16_t)((x / TILE_WIDTH) * TILE_WIDTH + (side == 0 ? 0 : TILE_WIDTH - 1));
    else
        y = (int16_t)((y / TILE_HEIGHT) * TILE_HEIGHT + (side == 2 ? 0 : TILE_HEIGHT - 1));
    return {x, y, side};
}

// A sphere just outside the pixel's tile whose edge grazes the pixel's
// segment: tangent to it, give or take about the sphere test's own
// rounding, so that the float test meets it about half the time.
SphereGeometry grazing_sphere(std::mt19937 &random, const World &w, const EdgePixel &p)
{
    RaySegment ray = primary_ray_for_pixel(p.x, p.y);
    Unit along = unit_of(ray.dir.x, ray.dir.y, ray.dir.z);
    CameraBasis basis = camera_basis(camera.position, camera.target);
    const Vector3f &axis = p.side < 2 ? basis.right : basis.up;
    Unit out = across(unit_of(axis.x, axis.y, axis.z), along);
    if (p.side == 0 || p.side == 3)
        out = {-out.x, -out.y, -out.z};
    std::uniform_real_distribution<double> unit(0, 1);
    const Vector3f &d = ray.dir;
    double reach = sqrt((double)d.x * d.x + (double)d.y * d.y + (double)d.z * d.z);
    double distance = fmin((0.5 + 200 * unit(random)) * w.scale, 0.9 * reach);  // within the segment
    GrazingBall b = grazing_ball(random, distance);
    const Vector3f &o = ray.origin;
    return {{(float)(o.x + distance * along.x + b.off * out.x), (float)(o.y + distance * along.y + b.off * out.y),
             (float)(o.z + distance * along.z + b.off * out.z)},
            (float)b.radius};
}

void random_camera(std::mt19937 &random, const World &w)
{
    std::uniform_real_distribution<double> place(-50, 50);
    Vector3f from = {(float)(place(random) * w.scale + w.offset), (float)(place(random) * w.scale + w.offset),
                     (float)(place(random) * w.scale + w.offset)};
    Vector3f toward = random_unit(random);
    camera.position = from;
    camera.target = {(float)(from.x + toward.x * 10 * w.scale), (float)(from.y + toward.y * 10 * w.scale),
                     (float)(from.z + toward.z * 10 * w.scale)};
}

// Scenes of spheres that graze tile edges, under random cameras at both
// sizes: how often the float test met one, and how often its tile then
// lacked it.

Grazes graze_tile_edges(const RoundingMargins &margins, int scenes)
{
    const int SPHERES = 400;
    std::mt19937 random(45);
    Grazes g = {0, 0};
    for (int n = 0; n < scenes; ++n) {
        const World &w = WORLDS[n % WORLD_COUNT];
        set_image_size(SIZES[n % 2][0], SIZES[n % 2][1]);
        load_scene_text("camera 0 0 -5 45 0 0 0\nl 0 10 0\n");
        random_camera(random, w);
        EdgePixel pixels[SPHERES];
        std::string text;
        for (int i = 0; i < SPHERES; ++i) {
            pixels[i] = random_edge_pixel(random);
            SphereGeometry s = grazing_sphere(random, w, pixels[i]);
            text += white_sphere_line(s);
        }
        CameraSetup kept = camera;
        std::string err = load_scene_text("camera 0 0 -5 45 0 0 0\n" + text);
        EXPECT_EQ(err, "");
        camera = kept;
        build_screen_tiles(margins);
        EXPECT_TRUE(screen_tiles.built);
        int i = SPHERES;  // the list runs from the last line read to the first
        for (const SceneObject *o = first_object(); o; o = o->next) {
            --i;
            float t;
            if (!object_hit_t(*o, primary_ray_for_pixel(pixels[i].x, pixels[i].y), &t))
                continue;
            ++g.met;
            g.missing += !tile_has(pixels[i].x, pixels[i].y, o);
        }
    }
    free_screen_tiles();
    return g;
}

TEST(ScreenTiles, SpheresGrazingTheTilesEdgesAreOnTheirTiles)
{
    expect_grazes(graze_tile_edges(TILE_MARGINS, 40), false);
}

TEST(ScreenTiles, WithoutTheMarginsGrazingSpheresAreLost)
{
    expect_grazes(graze_tile_edges({0, 0, 0, 0}, 40), true);
}

// Every pixel's primary segment: the tile's search and the full one give
// the same object and record, bit for bit.
int compare_pictures()
{
    int differ = 0;
    for (int16_t y = 0; y < yres; ++y) {
        for (int16_t x = 0; x < xres; ++x) {
            RaySegment s = primary_ray_for_pixel(x, y);
            ObjectRun tile;
            const ObjectRun *t = screen_tile_of(x, x, y, &tile);
            HitRecord full, tiled;
            memset(&full, 0, sizeof full);
            memset(&tiled, 0, sizeof tiled);
            const SceneObject *a = list_nearest_hit(s, &full);
            const SceneObject *b = list_nearest_hit(s, &tiled, nullptr, t);
            differ += a != b || (a && memcmp(&full, &tiled, sizeof full) != 0);
        }
    }
    return differ;
}

// Spheres about the eye (holding it, straddling its side plane, behind
// it), twins met at the same t (the tile keeps the list's order), a plane,
// and random spheres, under cameras of every world.
TEST(ScreenTiles, EveryPixelFindsWhatTheFullSearchFinds)
{
    std::mt19937 random(4545);
    for (int n = 0; n < 10; ++n) {
        const World &w = WORLDS[n % WORLD_COUNT];
        set_image_size(SIZES[n % 2][0], SIZES[n % 2][1]);
        load_scene_text("camera 0 0 -5 45 0 0 0\n");
        random_camera(random, w);
        CameraSetup kept = camera;
        CameraBasis basis = camera_basis(camera.position, camera.target);
        const Vector3f &e = camera.position, &f = basis.forward;
        auto sphere_line = [&](double ahead, double radius, int colour) {
            char line[200];
            snprintf(line, sizeof line, "s %.9g %.9g %.9g %.9g %d 1 1 0 0\n", e.x + ahead * f.x * w.scale,
                     e.y + ahead * f.y * w.scale, e.z + ahead * f.z * w.scale, radius * w.scale, colour);
            return std::string(line);
        };
        std::string text = "camera 0 0 -5 45 0 0 0\n";
        text += sphere_line(-3, 2.5, 1) + sphere_line(-1, 1.2, 2) + sphere_line(-4, 1, 3);
        for (int i = 0; i < 30; ++i) {
            SphereGeometry s = random_sphere(random, w, i);
            char line[200];
            snprintf(line, sizeof line, "s %.9g %.9g %.9g %.9g %d 1 1 0 0\n", s.center.x, s.center.y, s.center.z,
                     s.radius, i);
            text += line;
            if (i % 7 == 0)
                text += line;
        }
        char plane[200];
        snprintf(plane, sizeof plane, "p 0 %.9g 0 0 1 1 1 0 0 0 1 0\n", -30 * w.scale + w.offset);
        text += plane;
        if (n == 3)
            text += sphere_line(0, 1, 4);  // the eye inside
        load_scene_text(text);
        camera = kept;
        build_screen_tiles();
        ASSERT_TRUE(screen_tiles.built);
        EXPECT_EQ(compare_pictures(), 0) << "camera " << n;
    }
    free_screen_tiles();
}

// Each tile's list as the objects' places in the scene list.
std::vector<std::vector<int32_t>> tile_lists()
{
    std::vector<const SceneObject *> objects;
    for (const SceneObject *o = first_object(); o; o = o->next)
        objects.push_back(o);
    std::vector<std::vector<int32_t>> lists;
    const RunTable &runs = screen_tiles.runs;
    for (int32_t cell = 0; cell < screen_tiles.grid.columns * screen_tiles.grid.rows; ++cell) {
        lists.emplace_back();
        for (int32_t i = runs.first[cell]; i < runs.first[cell + 1]; ++i)
            lists.back().push_back((int32_t)(std::find(objects.begin(), objects.end(), runs.entries[i]) - objects.begin()));
    }
    return lists;
}

// A large scene's objects are shared out among threads in chunks, the last
// one short: every thread count lists the same objects on the same tiles.
TEST(ScreenTiles, EveryThreadCountBuildsTheSameTiles)
{
    set_image_size(320, 240);
    std::mt19937 random(454545);
    const World &w = WORLDS[0];
    std::string text = "camera 0 0 -60 45 0 0 0\np 0 -30 0 0 1 1 1 0 0 0 1 0\n";
    for (int i = 0; i < 3000; ++i)
        text += white_sphere_line(random_sphere(random, w, i));
    ASSERT_EQ(load_scene_text(text), "");
    build_screen_tiles();
    ASSERT_TRUE(screen_tiles.built);
    std::vector<std::vector<int32_t>> alone = tile_lists();
    for (int16_t threads : {2, 7, 16}) {
        set_thread_count(threads);
        BuildThreads shared = {threads, platform_start_workers, platform_join_workers};
        build_screen_tiles(TILE_MARGINS, &shared);
        set_thread_count(1);
        EXPECT_TRUE(tile_lists() == alone) << threads << " threads";
    }
    free_screen_tiles();
}

TEST(ScreenTiles, ACameraLookingStraightUpHasNone)
{
    set_image_size(320, 200);
    load_scene_text("camera 0 0 0 45 0 10 0\ns 0 5 0 1 1 1 1 0 0\n");
    build_screen_tiles();
    EXPECT_FALSE(screen_tiles.built);
    ObjectRun tile;
    EXPECT_EQ(screen_tile_of(0, 0, 0, &tile), nullptr);
    free_screen_tiles();
}

}  // namespace
