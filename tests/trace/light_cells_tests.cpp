// SPDX-License-Identifier: MIT
// The lights' cells: every object that blocks a shadow segment is on the
// segment's cell, spheres that graze segments along the cells' edges and
// spheres about the light included, so a cell's search answers as the
// full one.
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "scene/scene_model.h"
#include "grazing.h"
#include "segment_kinds.h"
#include "test_support.h"
#include "trace/hit_search.h"
#include "trace/intersect.h"
#include "trace/light_cells.h"

namespace {

bool cell_has(int16_t light, Vector3f to_light, const SceneObject *object)
{
    ObjectRun cell;
    if (!light_cell_of(light, to_light, &cell))
        return true;  // the full search answers
    for (int32_t i = 0; i < cell.count; ++i) {
        if (cell.objects[i] == object)
            return true;
    }
    return false;
}

// A direction from the light on an edge between two cells of a face (or
// between two faces), and the way across that edge out of the cell it
// falls in, both in world axes.
struct EdgeDirection {
    Unit along, out;
};

EdgeDirection random_edge_direction(std::mt19937 &random)
{
    std::uniform_real_distribution<double> slope(-1, 1);
    int face = (int)(random() % CUBE_FACES), axis = face / 2;
    double ahead = face % 2 ? -1 : 1;
    double s[2] = {slope(random), slope(random)};
    int side = (int)(random() % 2);
    int16_t k = (int16_t)(random() % (CELLS_ACROSS + 1));  // 0 and CELLS_ACROSS: the face's own edges
    s[side] = -1 + 2.0 * k / CELLS_ACROSS;
    double w[3], out[3] = {0, 0, 0};
    w[axis] = ahead;
    w[(axis + 1) % 3] = s[0];
    w[(axis + 2) % 3] = s[1];
    // Across the edge: along the side's axis, less its part along w.
    out[(axis + 1 + side) % 3] = random() % 2 ? 1 : -1;
    Unit a = unit_of(w[0], w[1], w[2]);
    return {a, across({out[0], out[1], out[2]}, a)};
}

struct Graze {
    int16_t light;
    Vector3f origin, to_light;
};

// A shadow segment along a cell edge and a sphere whose edge grazes it,
// give or take about the sphere test's own rounding; now and then a
// sphere about the light itself, just past the segment's end.
SphereGeometry grazing_sphere(std::mt19937 &random, const World &w, Graze *g)
{
    std::uniform_real_distribution<double> unit(0, 1), either(-1, 1);
    EdgeDirection e = random_edge_direction(random);
    const Vector3f &l = light_table.lights[g->light];
    double length = (0.5 + 60 * unit(random)) * w.scale;
    g->origin = {(float)(l.x + length * e.along.x), (float)(l.y + length * e.along.y),
                 (float)(l.z + length * e.along.z)};
    g->to_light = vec_sub(l, g->origin);
    if (random() % 8 == 0) {  // about the light: its surface at the segment's end
        double r = length * pow(10.0, -6 + 5 * unit(random));
        double off = r * (1 + either(random) * 0x1p-16 * length / r);
        return {{(float)(l.x - off * e.along.x), (float)(l.y - off * e.along.y), (float)(l.z - off * e.along.z)},
                (float)r};
    }
    double at = length * (0.02 + 0.96 * unit(random));  // from the light
    GrazingBall b = grazing_ball(random, at);
    double r = b.radius, off = b.off;
    return {{(float)(l.x + at * e.along.x + off * e.out.x), (float)(l.y + at * e.along.y + off * e.out.y),
             (float)(l.z + at * e.along.z + off * e.out.z)},
            (float)r};
}

std::string scene_text(std::mt19937 &random, const World &w, int lights)
{
    std::uniform_real_distribution<double> place(-50, 50);
    char eye[200];
    snprintf(eye, sizeof eye, "camera %.9g %.9g %.9g 45 0 0 0\n", w.offset, w.offset, w.offset - 60 * w.scale);
    std::string text = eye;
    for (int i = 0; i < lights; ++i) {
        char line[200];
        snprintf(line, sizeof line, "l %.9g %.9g %.9g\n", place(random) * w.scale + w.offset,
                 place(random) * w.scale + w.offset, place(random) * w.scale + w.offset);
        text += line;
    }
    return text;
}

Grazes graze_cell_edges(const RoundingMargins &margins, int scenes)
{
    const int SPHERES = 300;
    std::mt19937 random(4545);
    Grazes count = {0, 0};
    for (int n = 0; n < scenes; ++n) {
        const World &w = WORLDS[n % WORLD_COUNT];
        std::string lights = scene_text(random, w, 3);
        load_scene_text(lights);
        std::vector<Graze> grazes(SPHERES);
        std::string text = lights;
        for (int i = 0; i < SPHERES; ++i) {
            grazes[i].light = (int16_t)(i % light_table.count);
            SphereGeometry s = grazing_sphere(random, w, &grazes[i]);
            text += white_sphere_line(s);
        }
        // The eye far off, so that the cells answer for every segment.
        char far[100];
        snprintf(far, sizeof far, "camera %.9g 0 0 45 0 0 0\n", 200 * w.scale + w.offset);
        load_scene_text(far + text);
        build_light_buffers(margins);
        int i = SPHERES;  // the list runs from the last line read to the first
        for (const SceneObject *o = first_object(); o; o = o->next) {
            const Graze &g = grazes[--i];
            float t;
            if (!object_hit_t(*o, {g.origin, g.to_light}, &t))
                continue;
            ++count.met;
            count.missing += !cell_has(g.light, g.to_light, o);
        }
    }
    free_light_buffers();
    return count;
}

TEST(LightCells, SpheresGrazingTheCellsEdgesAreOnTheirCells)
{
    expect_grazes(graze_cell_edges(LIGHT_MARGINS, 40), false);
}

TEST(LightCells, WithoutTheMarginsGrazingSpheresAreLost)
{
    expect_grazes(graze_cell_edges({0, 0, 0, 0}, 40), true);
}

// Shadow segments of every kind from points about random spheres and
// planes: lights_blocked with the cells gives the full search's answer,
// light by light; some segments are too long for the cells.
TEST(LightCells, EveryShadowIsTheFullSearchs)
{
    std::mt19937 random(45045);
    int blocked = 0, answered = 0, segments = 0;
    for (int n = 0; n < 10; ++n) {
        const World &w = WORLDS[n % WORLD_COUNT];
        std::string text = scene_text(random, w, 4);
        for (int i = 0; i < 40; ++i)
            text += white_sphere_line(random_sphere(random, w, i));
        char plane[200];
        snprintf(plane, sizeof plane, "p 0 %.9g 0 0 1 1 1 0 0 0 1 0\n", -30 * w.scale + w.offset);
        text += plane;
        load_scene_text(text);
        const Vector3f l = light_table.lights[0];
        char holder[200];  // a sphere holding the first light
        snprintf(holder, sizeof holder, "s %.9g %.9g %.9g %.9g 1 1 1 0 0\n", l.x + 0.5 * w.scale, l.y, l.z,
                 2 * w.scale);
        load_scene_text(text + holder);
        build_light_buffers();
        std::vector<const SphereGeometry *> spheres;
        for (const SceneObject *o = first_object(); o; o = o->next)
            if (o->type == OBJECT_SPHERE)
                spheres.push_back(&o->sphere);
        for (int k = 0; k < 4000; ++k) {
            RaySegment r = random_segment(random, w, [&]() -> const SphereGeometry & {
                return *spheres[random() % spheres.size()];
            });
            if (k % 10 == 0) {  // too far out for the cells
                Vector3f u = random_unit(random);
                r.origin = {(float)(w.offset + u.x * 1e4 * w.scale), (float)(w.offset + u.y * 1e4 * w.scale),
                            (float)(w.offset + u.z * 1e4 * w.scale)};
            }
            Vector3f to_light[MAX_LIGHTS];
            uint32_t full = 0;
            for (int16_t i = 0; i < light_table.count; ++i) {
                to_light[i] = vec_sub(light_table.lights[i], r.origin);
                if (list_any_hit({r.origin, to_light[i]}))
                    full |= 1u << i;
                ObjectRun cell;
                answered += light_cell_of(i, to_light[i], &cell) != nullptr;
                ++segments;
            }
            uint32_t all = (1u << light_table.count) - 1;
            ASSERT_EQ(lights_blocked(r.origin, to_light, all), full) << "scene " << n << " segment " << k;
            blocked += __builtin_popcount(full);
        }
    }
    free_light_buffers();
    EXPECT_GT(blocked, segments / 20);
    EXPECT_GT(answered, segments / 2);
    EXPECT_LT(answered, segments);
}

// Directions no cell can answer for go to the full search: none of length
// 0, none not finite (a NaN part once picked a cell from its truncation).
TEST(LightCells, DirectionsWithoutACellTakeTheFullSearch)
{
    load_scene_text("camera 0 0 -10 45 0 0 0\nlight 0 5 0\n"
                    "s 0 0 0 1 1 1 1 0 0\ns 3 0 0 1 1 1 1 0 0\ns -3 0 0 1 1 1 1 0 0\ns 0 0 3 1 1 1 1 0 0\n");
    build_light_buffers();
    const float nan = __builtin_nanf(""), inf = __builtin_inff();
    const Vector3f directions[] = {{0, 0, 0}, {-0.0f, 0, 0}, {nan, 1, 0}, {1, nan, 0}, {0, 1, -nan},
                                   {inf, 1, 0}, {1, -inf, 0}, {nan, inf, 1}};
    ObjectRun cell;
    ASSERT_NE(light_cell_of(0, {0, -5, 0}, &cell), nullptr);
    for (const Vector3f &d : directions)
        EXPECT_EQ(light_cell_of(0, d, &cell), nullptr) << d.x << " " << d.y << " " << d.z;
    free_light_buffers();
}

}  // namespace
