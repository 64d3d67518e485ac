// SPDX-License-Identifier: MIT
// What the user sees: the headless screenshots of real runs against the
// reference pictures in tests/e2e/reference (see the README there).
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "e2e/run_binary.h"

namespace {

const char *const SCENES[] = {"twoballs", "mirrors", "shadows", "colours"};
const char *const SIZES[] = {"320x200", "320x240"};

std::string full_log(const std::string &size)
{
    return "starting lumo16\nloading scene file\ninitializing graphics: " + size +
           " 8bpp\nsetting up fixed palette\nstarting rendering\nrendering done\nrestoring text mode\n";
}

// The number of keys sets the number of screenshots: "d d q" gives the render and two dithered
// pictures.
RunResult run_scene(const std::string &scene, const std::string &size, const std::string &keys)
{
    RunOptions options;
    options.args = {"-s", size, "-i", source_path("scenes/" + scene + ".scn")};
    options.env["LUMO16_KEYS"] = keys;
    options.env["LUMO16_SCREENSHOT"] = "shot";
    return run_lumo16(options);
}

Png reference(const std::string &scene, const std::string &size, int n)
{
    Png png;
    std::string path = source_path("tests/e2e/reference/" + scene + "-" + size + "-" + std::to_string(n) + ".png");
    // EXPECT, since ASSERT cannot be used in a function that returns a value. After a failure the
    // test goes on with a picture that was not read.
    EXPECT_TRUE(read_png(path, &png)) << path;
    return png;
}

Png screenshot(const RunResult &r, int n)
{
    Png png;
    EXPECT_TRUE(read_png(r.dir + "/shot-" + std::to_string(n) + ".png", &png)) << n;
    return png;
}

// Lets a test show that a run took no more screenshots than it should.
bool exists(const RunResult &r, int n)
{
    return access((r.dir + "/shot-" + std::to_string(n) + ".png").c_str(), F_OK) == 0;
}

// Pictures of different sizes give -1, which fails a check for 0 as well as one for more than some
// number.
int differing_pixels(const Png &a, const Png &b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int count = 0;
    // The three comparisons are joined into one truth value, so a pixel counts once however many
    // of its channels differ.
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        count += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return count;
}

TEST(PictureTest, RenderThenDitherTwiceMatchesTheReferences)
{
    for (const char *scene : SCENES) {
        for (const char *size : SIZES) {
            SCOPED_TRACE(std::string(scene) + " " + size);
            RunResult r = run_scene(scene, size, "d d q");
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.log, full_log(size));
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ(differing_pixels(screenshot(r, n), reference(scene, size, n)), 0) << "shot " << n;
            EXPECT_FALSE(exists(r, 4));
        }
    }
}

TEST(PictureTest, EachDitherChangesThePicture)
{
    // The second pass diffuses again from what the first left behind.
    Png render = reference("twoballs", "320x240", 1);
    // These are the stored pictures, and no program is run: the test makes sure that the
    // references themselves can tell a render from its dithered versions.
    Png first = reference("twoballs", "320x240", 2);
    Png second = reference("twoballs", "320x240", 3);
    EXPECT_GT(differing_pixels(render, first), 1000);
    EXPECT_GT(differing_pixels(first, second), 0);
}

TEST(PictureTest, EscapeDuringPassZero)
{
    for (const char *size : SIZES) {
        SCOPED_TRACE(size);
        // "esc@1" breaks off the render and "q" ends the run, so there is exactly one screenshot.
        RunResult r = run_scene("colours", size, "esc@1 q");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.log, full_log(size));
        Png shot = screenshot(r, 1);
        EXPECT_FALSE(exists(r, 2));
        Png full = reference("colours", size, 1);
        ASSERT_EQ(shot.width, full.width);
        ASSERT_EQ(shot.height, full.height);
        // 320x200 stops after the whole pass; 320x240 after its first plane.
        int column_step = shot.height == 240 ? 4 : 1;
        int drawn = 0, wrong = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                size_t i = 3 * ((size_t)y * shot.width + x);
                // Pass zero draws every eighth row. That is 25 * 320 = 8000 pixels at 320x200, and
                // 30 * 80 = 2400 at 320x240, where one plane holds every fourth column.
                bool rendered = y % 8 == 0 && x % column_step == 0;
                bool black = shot.rgb[i] == 0 && shot.rgb[i + 1] == 0 && shot.rgb[i + 2] == 0;
                bool same = shot.rgb[i] == full.rgb[i] && shot.rgb[i + 1] == full.rgb[i + 1] &&
                            shot.rgb[i + 2] == full.rgb[i + 2];
                drawn += rendered && !black;
                // A pixel that was reached must already have its final colour, and one that was
                // not must still be black.
                wrong += rendered ? !same : !black;
            }
        }
        EXPECT_EQ(wrong, 0);
        // Guards against an empty success: drawn pixels may be black too, so a black reference
        // would otherwise match a black screen.
        EXPECT_GT(drawn, 1000);
    }
}

TEST(PictureTest, EveryThreadCountShowsTheSameScreens)
{
    // Whole renders and renders cut short, then dithered twice: every
    // screen, the log and the end are those of one thread.
    const char *const keys[] = {"d d q", "esc@3 d d q", "esc@17 d q"};
    for (const char *key : keys) {
        std::vector<RunResult> runs;
        // The run with one thread comes first and is the one the others are compared with.
        for (const char *threads : {"1", "2", "5", "16"}) {
            RunOptions options;
            options.args = {"-i", source_path("scenes/mirrors.scn")};
            options.env = {{"LUMO16_KEYS", key}, {"LUMO16_SCREENSHOT", "shot"}, {"LUMO16_THREADS", threads}};
            runs.push_back(run_lumo16(options));
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(std::string(key) + ", run " + std::to_string(i));
            EXPECT_EQ(runs[i].status, 0);
            EXPECT_EQ(runs[i].err, "");
            EXPECT_EQ(runs[i].log, full_log("320x240"));
            // Goes on while either run has a screenshot n, so a run with one too many or one too
            // few fails when the missing file is read.
            for (int n = 1; exists(runs[0], n) || exists(runs[i], n); ++n)
                EXPECT_EQ(differing_pixels(screenshot(runs[i], n), screenshot(runs[0], n)), 0) << "shot " << n;
        }
    }
}

TEST(PictureTest, KeysThatDoNothing)
{
    // Q, D, Enter and the two codes of an extended key are ignored; the
    // picture is the render's, shown again at every block.
    RunResult r = run_scene("twoballs", "320x200", "Q D enter 0x00 0x48 q");
    EXPECT_EQ(r.status, 0);
    // Six keys mean six waits and six screenshots. The fifth ignored code is still a wait of its
    // own, and the final q is read at the sixth.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(differing_pixels(screenshot(r, n), reference("twoballs", "320x200", 1)), 0) << n;
    EXPECT_FALSE(exists(r, 7));
}

}  // namespace
