// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <math.h>

#include "scene/scene_model.h"
#include "test_support.h"
#include "trace/shade.h"

namespace {

// The unit sphere lit from straight in front, seen along the light's line.
const RaySegment TOWARD_SPHERE = {{0, 0, -5}, {0, 0, 8}};

TEST(ShadeTest, LitSphereExample)
{
    load_scene_text("s 0 0 0 1  1 0 0  0 0\nl 0 0 -10\n");
    EXPECT_TRUE(same_bits(cast_ray(TOWARD_SPHERE, 0), {1.05f, 0.05f, 0.05f}));

    // A highlight adds white to every channel, and nothing is clamped.
    load_scene_text("s 0 0 0 1  1 0 0  10 0\nl 0 0 -10\n");
    EXPECT_TRUE(same_bits(cast_ray(TOWARD_SPHERE, 0), {2.05f, 1.05f, 1.05f}));
}

TEST(ShadeTest, NothingHitAndDepthLimitGiveBlack)
{
    load_scene_text("l 0 0 -10\n");
    EXPECT_TRUE(same_bits(cast_ray(TOWARD_SPHERE, 0), BLACK));
    load_scene_text("s 0 0 0 1  1 0 0  0 0\nl 0 0 -10\n");
    EXPECT_TRUE(same_bits(cast_ray(TOWARD_SPHERE, MAX_DEPTH), BLACK));
    EXPECT_TRUE(same_bits(cast_ray(TOWARD_SPHERE, MAX_DEPTH - 1), {1.05f, 0.05f, 0.05f}));
}

TEST(ShadeTest, MirrorsBounceThreeTimes)
{
    // Two black mirrors facing each other, no lights: only the ambient term
    // of the four shaded levels adds up.
    load_scene_text("p 0 0 5 0  0 0 0  0 1  0 0 -1\np 0 0 -5 0  0 0 0  0 1  0 0 1\n");
    float expected = 0.0f;
    for (int level = 0; level < MAX_DEPTH; ++level)
        expected = (float)(1.0 * expected + 0.05f);
    Vector3f colour = cast_ray({{0, 0, 0}, {0, 0, 1000}}, 0);
    EXPECT_TRUE(same_bits(colour, {expected, expected, expected}));
}

TEST(ShadeTest, TiesGoToTheObjectNearerTheListHead)
{
    // The same sphere twice, red then green: the later line is first in the list.
    load_scene_text("s 0 0 5 1 1 0 0 10 0\ns 0 0 5 1 0 1 0 10 0\n");
    Vector3f colour = cast_ray({{0, 0, 0}, {0, 0, 10}}, 0);
    EXPECT_TRUE(same_bits(colour, AMBIENT_COLOR));
    load_scene_text("s 0 0 5 1 1 0 0 10 0\ns 0 0 5 1 0 1 0 10 0\nl 0 0 -10\n");
    colour = cast_ray({{0, 0, 0}, {0, 0, 10}}, 0);
    EXPECT_LT(colour.x, colour.y);
}

struct ShadowCase {
    const char *name;
    const char *scene;  // a light and what may stand between it and the sphere
    bool lit;
};

// The front point of the lit unit sphere, which the scene file names first
// and the list therefore holds last.
Vector3f shade_sphere_front()
{
    const SceneObject *sphere = first_object();
    while (sphere->next)
        sphere = sphere->next;
    return shade_surface(sphere->material, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, 0.5f}, 0);
}

TEST(ShadeTest, ShadowTable)
{
    const ShadowCase cases[] = {
        {"nothing in the way", "l 0 0 -10\n", true},
        {"sphere in between", "l 0 0 -10\ns 0 0 -3 0.5 0 0 0 0 0\n", false},
        {"plane in between", "l 0 0 -10\np 0 0 -4 0 0 0 0 0 0 0 0 1\n", false},
        {"plane beyond the light", "l 0 0 -10\np 0 0 -20 0 0 0 0 0 0 0 0 1\n", true},
        {"sphere beyond the light", "l 0 0 -10\ns 0 0 -15 1 0 0 0 0 0\n", true},
        {"sphere enclosing point and light", "l 0 0 -10\ns 0 0 0 50 0 0 0 0 0\n", false},
        {"light on the shaded point", "l 0 0 -1\n", false},
    };
    for (const ShadowCase &c : cases) {
        SCOPED_TRACE(c.name);
        load_scene_text(std::string("s 0 0 0 1  1 0 0  0 0\n") + c.scene);
        Vector3f colour = shade_sphere_front();
        EXPECT_TRUE(same_bits(colour, c.lit ? Vector3f{1.05f, 0.05f, 0.05f} : AMBIENT_COLOR));
    }
}

TEST(ShadeTest, LightBehindAPlaneGivesOnlyItsHighlight)
{
    // The light is below the floor: no diffuse term, but the floor does not
    // block it and the mirrored direction still points toward it.
    load_scene_text("p 0 0 0 0  1 1 1  1 0  0 1 0\nl 0 -1 10\n");
    HitRecord hit = {{0, 0, 0}, {0, 1, 0}, {0, 0.0f, 1}, 0.5f};
    Vector3f colour = shade_surface(objects->next->material, hit, 0);
    float highlight = (float)pow(10 / sqrt(101.0), 1.0);
    float expected = (float)((1.0 * 0 + highlight) + 0.05f);
    EXPECT_TRUE(same_bits(colour, {expected, expected, expected}));
}

TEST(ShadeTest, NegativeMaterialNumbersSwitchTermsOff)
{
    load_scene_text("s 0 0 0 1  1 0 0  -5 -1\nl 0 0 -10\np 0 0 -50 0 1 1 1 0 0 0 0 1\n");
    EXPECT_TRUE(same_bits(cast_ray(TOWARD_SPHERE, 0), {1.05f, 0.05f, 0.05f}));
}

}  // namespace
