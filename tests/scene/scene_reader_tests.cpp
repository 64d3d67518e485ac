// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/scene_model.h"
#include "test_support.h"

namespace {

// Loads small scene texts and checks the globals they fill: the camera, the light table and the
// linked list of objects, and in some tests also the returned message text. Each load replaces the
// scene before it, but within one text a number missing from a line keeps its value from earlier
// lines, and many expected values rest on that. object_list copies the linked list into a vector
// in list order, so index 0 is the object read last.
std::vector<const SceneObject *> object_list()
{
    std::vector<const SceneObject *> list;
    for (const SceneObject *o = first_object(); o; o = o->next)
        list.push_back(o);
    return list;
}

void expect_material(const SceneObject *o, SurfaceMaterial m)
{
    EXPECT_TRUE(same_bits(o->material.color, m.color));
    EXPECT_TRUE(same_bits(o->material.spec_power, m.spec_power));
    EXPECT_TRUE(same_bits(o->material.reflectivity, m.reflectivity));
}

// A wrong type ends only this helper, before the sphere fields are read; the calling test goes on.
void expect_sphere(const SceneObject *o, Vector3f center, float radius, SurfaceMaterial m)
{
    ASSERT_EQ(o->type, OBJECT_SPHERE);
    EXPECT_TRUE(same_bits(o->sphere.center, center));
    EXPECT_TRUE(same_bits(o->sphere.radius, radius));
    expect_material(o, m);
}

// The normal to pass is the stored one, already scaled to length 1.
void expect_plane(const SceneObject *o, Vector3f point, Vector3f normal, SurfaceMaterial m)
{
    ASSERT_EQ(o->type, OBJECT_PLANE);
    EXPECT_TRUE(same_bits(o->plane.point, point));
    EXPECT_TRUE(same_bits(o->plane.normal, normal));
    expect_material(o, m);
}

TEST(SceneReaderTest, TwoBallsExample)
{
    // Only the first letter of a type word counts. A sphere line gives centre, radius, colour,
    // specular power and reflectivity; a plane line has the same layout with its point first, and
    // its normal follows as numbers 10 to 12. A camera line gives position, field of view and
    // target.
    std::string err = load_scene_text("#  two balls on a floor\n"
                                      "camera 0 1 -6  45  0 0.5 0\n"
                                      "light -5 8 -4\n"
                                      "light 6 4 -6\n"
                                      "sphere -1.2 0.8 1  0.8  1 0.2 0.2  40 0.3\n"
                                      "sphere 1.2 1 2  1  0.2 0.4 1  20 0.5\n"
                                      "plane 0 -0.2 0  0  0.6 0.6 0.6  0 0.2  0 1 0\n");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(same_bits(camera.position, {0, 1, -6}));
    EXPECT_TRUE(same_bits(camera.target, {0, 0.5f, 0}));
    EXPECT_TRUE(same_bits(camera.fov, 45));
    // Lights stay in file order, unlike the objects.
    ASSERT_EQ(light_table.count, 2);
    EXPECT_TRUE(same_bits(light_table.lights[0], {-5, 8, -4}));
    EXPECT_TRUE(same_bits(light_table.lights[1], {6, 4, -6}));
    auto list = object_list();  // reverse file order
    ASSERT_EQ(list.size(), 3u);
    expect_plane(list[0], {0, -0.2f, 0}, {0, 1, 0}, {{0.6f, 0.6f, 0.6f}, 0, 0.2f});
    expect_sphere(list[1], {1.2f, 1, 2}, 1, {{0.2f, 0.4f, 1}, 20, 0.5f});
    expect_sphere(list[2], {-1.2f, 0.8f, 1}, 0.8f, {{1, 0.2f, 0.2f}, 40, 0.3f});
}

TEST(SceneReaderTest, CarryingOver)
{
    load_scene_text("s 0 0 5 1 1 0 0 10 0\n"
                    "l 4\n"
                    "c 0 0 -5 1\n"
                    "x 7 8\n"
                    "l\n"
                    "p 0 -1 0 0 0.5 0.5 0.5 0 0 0 2 0\n"
                    "p 0 0 10 0 1 1 1 0 0 1\n");
    ASSERT_EQ(light_table.count, 2);
    // "l 4" sets x alone; y = 0 and z = 5 are still those of the sphere's centre.
    EXPECT_TRUE(same_bits(light_table.lights[0], {4, 0, 5}));
    // The "x" line makes nothing, yet its 7 and 8 stay behind. The bare "l" then makes a light
    // from them and the camera's z of -5.
    EXPECT_TRUE(same_bits(light_table.lights[1], {7, 8, -5}));
    EXPECT_TRUE(same_bits(camera.position, {0, 0, -5}));
    // The camera line stops after four numbers, so the target is numbers 5 to 7 of the sphere
    // line, its colour 1 0 0.
    EXPECT_TRUE(same_bits(camera.target, {1, 0, 0}));
    EXPECT_TRUE(same_bits(camera.fov, 1));
    auto list = object_list();
    ASSERT_EQ(list.size(), 3u);
    // Only the normal's x is given. The y carried over is the 1 of the normalised (0, 1, 0), not
    // the 2 in the text, so (1, 1, 0) becomes (0.707, 0.707, 0); with the 2 it would be about
    // (0.447, 0.894, 0).
    expect_plane(list[0], {0, 0, 10}, {0.70710677f, 0.70710677f, 0}, {{1, 1, 1}, 0, 0});
    expect_plane(list[1], {0, -1, 0}, {0, 1, 0}, {{0.5f, 0.5f, 0.5f}, 0, 0});
    expect_sphere(list[2], {0, 0, 5}, 1, {{1, 0, 0}, 10, 0});
}

TEST(SceneReaderTest, EmptyAndCommentOnlyFiles)
{
    // A text without data still gives a usable scene: a list head with no object behind it, no
    // lights and a camera back at zero.
    const char *files[] = {"", "# nothing\n\n   # note\n\t\n", "\n\n\n"};
    for (const char *text : files) {
        EXPECT_EQ(load_scene_text(text), "");
        ASSERT_NE(objects, nullptr);  // the head exists
        EXPECT_EQ(first_object(), nullptr);
        EXPECT_EQ(light_table.count, 0);
        EXPECT_TRUE(same_bits(camera.position, {0, 0, 0}));
        EXPECT_TRUE(same_bits(camera.target, {0, 0, 0}));
    }
}

struct LineCase {
    const char *name;
    const char *text;
    // The exact text expected, so an empty string means that the line must be passed over in
    // silence.
    const char *stderr_text;
    int objects;
    int lights;
};

TEST(SceneReaderTest, LineTable)
{
    // An object needs nine numbers, and an unknown type is reported only when it has that many;
    // shorter lines of either kind are dropped silently. A '#' starts a comment only as the first
    // thing after blanks and tabs; later in a line it is read as a number.
    const LineCase cases[] = {
        {"long type token", "sphere 0 0 5 1 1 0 0 10 0\n", "", 1, 0},
        {"digit in the type token", "s1 0 0 5 1 1 0 0 10 0\n", "", 1, 0},
        {"cube is a camera", "cube 1 2 3 4 5 6 7\n", "", 0, 0},
        {"upper case is unknown", "Sphere 0 0 5 1 1 0 0 10 0\n", "unknown type: S\n", 0, 0},
        {"unknown with few numbers", "q 1 2 3\n", "", 0, 0},
        {"unknown with nine numbers", "q 1 2 3 4 5 6 7 8 9\n", "unknown type: q\n", 0, 0},
        {"eight numbers", "s 0 0 5 1 1 0 0 10\n", "", 0, 0},
        {"plane without a normal", "p 0 0 0 0 1 1 1 0 0\n", "", 1, 0},
        {"hash after the first token", "p 0 0 0 0 1 1 1 0 0 # floor\n", "", 1, 0},
        {"hash after blanks", "   # note\n", "", 0, 0},
        {"tab only", "\t\n", "", 0, 0},
        {"hash after tabs", "\t\t# s 0 0 5 1 1 0 0 10 0\n", "", 0, 0},
        {"hash after blanks and tabs", " \t # q 1 2 3 4 5 6 7 8 9\n", "", 0, 0},
        {"commas", "l 1,2,3\n", "", 0, 1},
        {"carriage returns", "s 0 0 5 1 1 0 0 10 0\r\n\r\nl 1 2 3\r\n", "", 1, 1},
        {"no line end at the end", "l 1 2 3", "", 0, 1},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_scene_text(c.text), c.stderr_text);
        EXPECT_EQ((int)object_list().size(), c.objects);
        EXPECT_EQ(light_table.count, c.lights);
    }
}

TEST(SceneReaderTest, NumbersAndTheirEnds)
{
    // The '#' and 'floor' are numbers 10 and 11 (0); number 12 is carried over.
    load_scene_text("p 0 0 0 0 0 0 0 0 0 0 0 5\np 0 0 0 0 1 1 1 0 0 # floor\n");
    // Index 0 is the second plane. The first one left (0, 0, 1) behind, normalised from (0, 0, 5),
    // and the two words put 0 in x and y again.
    EXPECT_TRUE(same_bits(object_list()[0]->plane.normal, {0, 0, 1}));

    // A comma ends the first number; y and z keep their earlier values.
    load_scene_text("l 9 8 7\nl 1,2,3\n");
    EXPECT_TRUE(same_bits(light_table.lights[1], {1, 8, 7}));

    // A carriage return ends the last number of its line.
    load_scene_text("l 1 2 3.5\r\n");
    EXPECT_TRUE(same_bits(light_table.lights[0], {1, 2, 3.5f}));

    // Hex, exponents and out-of-range values go through atof and float rounding.
    load_scene_text("l 0x1p3 1e-50 1e39\n");
    // 1e-50 is below the smallest float and becomes 0; 1e39 is above the largest and becomes
    // infinity.
    EXPECT_TRUE(same_bits(light_table.lights[0], {8, 0, __builtin_inff()}));
}

TEST(SceneReaderTest, LongLines)
{
    // 255 characters and a line feed: read whole; the line feed is then an
    // empty line.
    std::string padding(255 - 12, ' ');
    // 7 + 243 + 5 = 255 characters.
    std::string line255 = "l 1 2 3" + padding + "     ";
    ASSERT_EQ(line255.size(), 255u);
    load_scene_text(line255 + "\n");
    // A second light here would mean that the leftover line feed had been taken for a light line
    // with carried-over numbers.
    EXPECT_EQ(light_table.count, 1);

    // Past 255 characters the rest is a line of its own with its own type.
    std::string line300 = "l 1 2 3" + std::string(248, ' ') + "l 4 5 6" + std::string(38, ' ') + "\n";
    // The first light and its 248 blanks fill exactly 255 characters, so the cut falls right
    // before the second "l".
    load_scene_text(line300);
    ASSERT_EQ(light_table.count, 2);
    EXPECT_TRUE(same_bits(light_table.lights[1], {4, 5, 6}));
}

TEST(SceneReaderTest, SeventeenLightsKeepSixteen)
{
    std::string text;
    for (int i = 1; i <= 17; ++i)
        text += "l " + std::to_string(i) + " 0 0\n";
    load_scene_text(text);
    ASSERT_EQ(light_table.count, MAX_LIGHTS);
    // The seventeenth light is dropped and does not overwrite the last one kept.
    EXPECT_TRUE(same_bits(light_table.lights[15], {16, 0, 0}));
}

TEST(SceneReaderTest, ZeroNormalStaysZero)
{
    // A normal of length 0 must not be divided by its length, which would give NaN. The second
    // plane has no normal of its own and carries the zeros over; the "q" line takes the same path
    // with an unknown type and adds no object.
    load_scene_text("p 0 0 0 0 1 1 1 0 0 0 0 0\np 0 1 0 0 1 1 1 0 0\nq 1 2 3 4 5 6 7 8 9 0 0 0\n");
    auto list = object_list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(same_bits(list[0]->plane.normal, {0, 0, 0}));
    EXPECT_TRUE(same_bits(list[1]->plane.normal, {0, 0, 0}));
}

TEST(SceneReaderTest, UnknownTypeNormalisesTheThirdTriple)
{
    // (0, 3, 4) has length 5, so the plane, which gives no normal, ends up with (0, 0.6, 0.8) from
    // a line that made no object.
    load_scene_text("q 1 2 3 4 5 6 7 8 9 0 3 4\np 0 0 0 0 1 1 1 0 0\n");
    EXPECT_TRUE(same_bits(object_list()[0]->plane.normal, {0, 0.6f, 0.8f}));
}

// Objects are kept in blocks: a scene of several blocks, with a line of an
// unknown type among them, keeps every object and its numbers, and a scene
// read after it starts afresh.
TEST(SceneReaderTest, ManyObjectsAcrossBlocks)
{
    const int COUNT = 200;
    std::string text;
    for (int i = 0; i < COUNT; ++i) {
        text += "s " + std::to_string(i) + " 0 0 0.5 1 1 1 0 0\n";
        // Falls between spheres 100 and 101 and must neither take a place in the list nor break
        // it.
        if (i == 100)
            text += "x 1 2 3 4 5 6 7 8 9 0 1 0\n";
    }
    EXPECT_EQ(load_scene_text(text), "unknown type: x\n");
    auto list = object_list();
    ASSERT_EQ(list.size(), (size_t)COUNT);
    // The list runs backwards: sphere 0 is at index 199 and sphere 199 at index 0.
    for (int i = 0; i < COUNT; ++i)
        expect_sphere(list[COUNT - 1 - i], {(float)i, 0, 0}, 0.5f, {{1, 1, 1}, 0, 0});
    load_scene_text("s 1 2 3 4 1 1 1 0 0\n");
    // Fetched again, because the old pointers belong to the scene just replaced.
    list = object_list();
    ASSERT_EQ(list.size(), 1u);
    expect_sphere(list[0], {1, 2, 3}, 4, {{1, 1, 1}, 0, 0});
}

TEST(SceneReaderTest, LaterCameraReplacesAllFields)
{
    // The second line has four numbers: they replace the position and the field of view, while the
    // target keeps 5 6 7 as carried-over numbers.
    load_scene_text("c 1 2 3 4 5 6 7\nc 9 9 9 8\n");
    EXPECT_TRUE(same_bits(camera.position, {9, 9, 9}));
    EXPECT_TRUE(same_bits(camera.target, {5, 6, 7}));
    EXPECT_TRUE(same_bits(camera.fov, 8));
}

}  // namespace
