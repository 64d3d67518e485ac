// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "base/frame.h"
#include "scene/scene_model.h"
#include "test_support.h"
#include "trace/camera.h"

namespace {

// Holds primary rays to exact float values for views straight ahead, sideways, tilted, straight up
// and with no direction at all. The camera and image size are globals that outlive a test, so each
// test that casts a ray sets both first. One test compares rays made a row at a time with the same
// pixels' rays made singly.
struct PixelCase {
    int16_t px;
    int16_t py;
    Vector3f dir;
};

class CameraTest : public ::testing::Test {
protected:
    void look(Vector3f position, Vector3f target)
    {
        camera = {position, target, 45};
    }
};

TEST_F(CameraTest, ImagePlaneDistanceIsTheFloatNearestEightOverPi)
{
    EXPECT_EQ(float_bits(IMAGE_PLANE_DISTANCE), 0x4022F983u);
    // Worked out in double and rounded once, this ties the bit pattern above to the formula as
    // well as to the constant.
    EXPECT_EQ(float_bits((float)(8.0 / 3.14159265358979323846)), 0x4022F983u);
}

TEST_F(CameraTest, StraightAheadAt320x240)
{
    set_image_size(320, 240);
    EXPECT_EQ(float_bits(aspect), float_bits(1.3333334f));
    look({0, 0, -10}, {0, 0, 0});
    // Across, the values follow 1000 * aspect * (2 * px / 320 - 1): px 319 gives 1333.3334 *
    // 0.99375 = 1325, just short of the left edge's size. Vertically, 1000 * (1 - 2 * py / 240)
    // gives -991.6667 at py 239. Pixel 160,120 lies on the axis.
    const PixelCase cases[] = {
        {160, 120, {0, 0, 2546.479f}},
        {0, 0, {-1333.3334f, 1000, 2546.479f}},
        {319, 0, {1325, 1000, 2546.479f}},
        {0, 239, {-1333.3334f, -991.6667f, 2546.479f}},
        {319, 239, {1325, -991.6667f, 2546.479f}},
    };
    for (const PixelCase &c : cases) {
        RaySegment s = primary_ray_for_pixel(c.px, c.py);
        EXPECT_TRUE(same_bits(s.origin, {0, 0, -10}));
        EXPECT_TRUE(same_bits(s.dir, c.dir)) << "pixel " << c.px << "," << c.py;
    }
}

TEST_F(CameraTest, WiderPictureAt320x200)
{
    set_image_size(320, 200);
    EXPECT_EQ(float_bits(aspect), float_bits(1.6f));
    look({0, 0, -10}, {0, 0, 0});
    EXPECT_TRUE(same_bits(primary_ray_for_pixel(0, 0).dir, {-1600, 1000, 2546.479f}));
}

TEST_F(CameraTest, OtherDirections)
{
    set_image_size(320, 240);
    look({0, 0, 0}, {1, 0, 0});
    CameraBasis side = camera_basis(camera.position, camera.target);
    EXPECT_TRUE(same_bits(side.right, {0, 0, -1}));
    // same_bits tells -0 from 0, so the sign of this zero matters.
    EXPECT_TRUE(same_bits(side.up, {-0.0f, 1, 0}));
    EXPECT_TRUE(same_bits(primary_ray_for_pixel(0, 0).dir, {2546.479f, 1000, 1333.3334f}));

    // Looking up at 45 degrees narrows the view by sin 45.
    look({0, 0, 0}, {0, 1, 1});
    CameraBasis tilted = camera_basis(camera.position, camera.target);
    // The expected right and up are not unit vectors: both have length sin 45, and up's parts are
    // 0.70710677 squared, 0.49999997 in float.
    EXPECT_TRUE(same_bits(tilted.right, {0.70710677f, 0, 0}));
    EXPECT_TRUE(same_bits(tilted.up, {0, 0.49999997f, -0.49999997f}));
    EXPECT_TRUE(same_bits(primary_ray_for_pixel(160, 120).dir, {0, 1800.6326f, 1800.6326f}));
}

TEST_F(CameraTest, StraightUpGivesTheSameSegmentEverywhere)
{
    set_image_size(320, 240);
    look({1, 2, 3}, {1, 7, 3});
    // No share of the pixel's place remains, only the 2546.479 along the view.
    Vector3f expected = {0, 2546.479f, 0};
    EXPECT_TRUE(same_bits(primary_ray_for_pixel(0, 0).dir, expected));
    EXPECT_TRUE(same_bits(primary_ray_for_pixel(319, 239).dir, expected));
}

TEST_F(CameraTest, FovNumberChangesNothing)
{
    set_image_size(320, 240);
    camera = {{1, 2, -7}, {0.3f, 0.1f, 2}, 10};
    RaySegment narrow = primary_ray_for_pixel(17, 33);
    camera.fov = 170;
    EXPECT_TRUE(same_bits(primary_ray_for_pixel(17, 33).dir, narrow.dir));
}

// A row's segments in one call, as the render asks for them: each the
// segment of its own pixel, with each lane width, whatever the count, the
// step and the screen.
TEST_F(CameraTest, RowsOfSegmentsAreEachPixelsOwn)
{
    struct Screen {
        int16_t width, height;
        CameraSetup camera;
    };
    const Screen screens[] = {{320, 240, {{1, 2, -7}, {0.3f, 0.1f, 2}, 45}},
                              {320, 200, {{-3.7f, 0.9f, 5}, {2, -1.1f, -0.4f}, 45}},
                              {7, 3, {{0, 0, -10}, {0, 0, 0}, 45}}};
    for (int lanes : lane_widths(4)) {
        // Its destructor restores the widest form even when a failed ASSERT returns early.
        LaneWidth width(lanes);
        for (const Screen &screen : screens) {
            set_image_size(screen.width, screen.height);
            camera = screen.camera;
            CameraBasis basis = camera_basis(camera.position, camera.target);
            // The bound on px keeps the last pixel on the screen: at width 7, step 4 runs counts 1
            // and 2 only, since count 3 would reach pixel 8. Height 240 visits rows 0, 49, 98, 147
            // and 196.
            for (int16_t step : {1, 4})
                for (int16_t count = 1; count <= 8; ++count)
                    for (int16_t py = 0; py < screen.height; py = (int16_t)(py + 1 + screen.height / 5))
                        for (int16_t px = 0; px + (count - 1) * step < screen.width; px = (int16_t)(px + 13)) {
                            RaySegment row[8];
                            primary_rays_through(basis, px, step, count, py, row);
                            for (int16_t i = 0; i < count; ++i) {
                                RaySegment alone = primary_ray_through(basis, (int16_t)(px + i * step), py);
                                ASSERT_TRUE(same_bits(row[i].dir, alone.dir) && same_bits(row[i].origin, alone.origin))
                                    << lanes << " lanes, " << screen.width << "x" << screen.height
                                    << ", step " << step << ", count " << count << ", pixel " << px + i * step << ","
                                    << py;
                            }
                        }
        }
    }
}

TEST_F(CameraTest, TargetOnThePositionGivesNaNDirections)
{
    set_image_size(320, 240);
    look({2, 2, 2}, {2, 2, 2});
    RaySegment s = primary_ray_for_pixel(10, 10);
    // Only a NaN differs from itself; same_bits would demand one particular NaN pattern.
    EXPECT_TRUE(s.dir.x != s.dir.x && s.dir.y != s.dir.y && s.dir.z != s.dir.z);
}

}  // namespace
