// SPDX-License-Identifier: MIT
// Scene files and inputs that no one should write, through the real binary:
// each runs to its end headless, with status 0 and no message but the
// program's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <sstream>

#include "e2e/run_binary.h"

namespace {

// Feeds scenes that are broken, extreme or very large to the real binary and checks that it still
// ends in good order. hostile_cases builds the texts, scratch_file puts each into a file that
// becomes the standard input, and keys go in through LUMO16_KEYS. Two further tests look at scenes
// that must stay black and at inputs that are no ordinary file. The default key "q" ends a run at
// its first key wait.
struct HostileCase {
    const char *name;
    std::string scene;
    const char *keys = "q";
};

// The process id keeps test processes running side by side apart. Within one process the same name
// is the same file, overwritten by each call, and the caller removes it.
std::string scratch_file(const std::string &name, const std::string &content)
{
    std::string path = "/tmp/lumo16-hostile-" + std::to_string(getpid()) + "-" + name;
    // The stream is a temporary, closed at the end of this statement, so all the bytes are written
    // before a run opens the file.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string garbage(size_t bytes, unsigned seed)
{
    // The seed is fixed and the generator's sequence is set by the C++ standard, so each run sees
    // the same bytes and a failure can be repeated.
    std::mt19937 random(seed);
    std::string text(bytes, '\0');
    for (char &c : text)
        c = (char)(random() & 0xFF);
    return text;
}

std::string repeated(const std::string &line, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

std::string many_spheres(int count)
{
    std::ostringstream text;
    text << "c 0 1 -6 45 0 0.5 0\n";
    // The index is spread over a grid of 100 by 100 in layers: 12345 lands at 45, 23, 51. A radius
    // of 0.3 at distance 1 keeps the spheres from touching.
    for (int i = 0; i < count; ++i)
        text << "s " << (i % 100) << " " << (i / 100 % 100) << " " << 50 + i / 10000 << " 0.3 1 0 0 10 0.5\n";
    return text.str();
}

// Well-formed lines that many cases add to the bad ones, so that there is still a view and
// something to render.
const std::string CAMERA = "camera 0 1 -6 45 0 0.5 0\n";
const std::string SPHERE = "sphere 0 1 0 1 1 0.2 0.2 40 0.3\n";

std::vector<HostileCase> hostile_cases()
{
    // Each value goes through all four kinds of line. 1e39 is too large and 1e-50 too small for a
    // float, while 1e308 still fits a double; 0x1p3 is 8 in hexadecimal notation.
    std::string huge_numbers;
    for (const char *n : {"1e39", "-1e39", "nan", "inf", "-inf", "0x1p3", "1e-50", "1e308", "-0"})
        huge_numbers += CAMERA + "l " + n + " 1 1\ns 0 0 5 " + n + " 1 " + n + " 1 " + n + " " + n + "\np " +
                        n + " 0 0 0 1 1 1 " + n + " 0.5 0 " + n + " 0\nc " + n + " 0 0 45 " + n + " 0 1\n";
    // The hundred thousand spheres come with "esc@1 q", which breaks off the render early instead
    // of tracing them for a whole picture.
    return {
        {"binary garbage", garbage(1 << 16, 1)},
        {"more binary garbage", garbage(1 << 16, 2) + "\n" + CAMERA + SPHERE + garbage(4096, 3)},
        {"NUL bytes inside lines", CAMERA + "l 1 2\0 3\n" + std::string("s 0 1\0 0 1 1 0 0 10 0\n", 23) + SPHERE},
        {"a line of a million characters", "s" + std::string(1000000, '9') + "\n" + CAMERA + SPHERE},
        {"a million blanks and then numbers", std::string(1000000, ' ') + "1 2 3 4 5 6 7 8 9\n" + CAMERA},
        {"huge, tiny and not-a-number values", huge_numbers},
        {"ten thousand light lines", CAMERA + SPHERE + repeated("l 1 8 -4\n", 10000)},
        {"a hundred thousand objects", many_spheres(100000), "esc@1 q"},
        {"empty", ""},
        {"only line ends", repeated("\n", 1000) + repeated("\r\n", 1000)},
        {"a light exactly on a surface", CAMERA + SPHERE + "l 0 2 0\np 0 0 0 0 1 1 1 5 0.5 0 1 0\nl 0 0 0\n"},
        {"a sphere of radius 0", CAMERA + "l 0 5 -5\ns 0 1 0 0 1 1 1 10 0.5\n" + SPHERE},
        {"a zero normal carried over", CAMERA + "l 0 5 -5\np 0 0 0 0 1 1 1 0 0 0 0 0\np 0 1 0 0 1 1 1 5 0.5\n"},
        {"no camera line", "l 0 5 -5\n" + SPHERE},
        {"a camera looking at itself", "c 1 1 1 45 1 1 1\nl 0 5 -5\n" + SPHERE},
        {"a camera looking straight up", "c 0 0 0 45 0 5 0\nl 0 5 -5\n" + SPHERE},
        {"negative colours", CAMERA + "l 0 5 -5\ns 0 1 0 1 -1 -300 -0.001 10 -2\n"},
    };
}

TEST(HostileInputTest, EveryCaseRunsToItsEnd)
{
    for (const HostileCase &c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.stdin_path = scratch_file("scene", c.scene);
        options.env["LUMO16_KEYS"] = c.keys;
        RunResult r = run_lumo16(options);
        // Garbage can cause a great many messages, so only the first 2000 characters are shown.
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
        // Only unknown types are ever reported about a scene.
        std::istringstream lines(r.err);
        // rfind with position 0 looks at the start of the line only, which makes it a test for the
        // prefix. No message at all also passes.
        for (std::string line; std::getline(lines, line);)
            ASSERT_EQ(line.rfind("unknown type: ", 0), 0u) << line;
        // The expected ending is 20 characters long. The size is tested first because substr would
        // throw on a shorter log, where size() - 20 wraps around.
        EXPECT_TRUE(r.log.size() > 20 && r.log.substr(r.log.size() - 20) == "restoring text mode\n") << r.log;
        remove(options.stdin_path.c_str());
    }
}

TEST(HostileInputTest, ScenesWithoutAViewAreBlack)
{
    // An empty scene, one without a camera, and one whose camera stands on the very point it looks
    // at and so has no direction.
    for (const char *scene : {"", "l 0 5 -5\ns 0 1 0 1 1 0.2 0.2 40 0.3\n", "c 1 1 1 45 1 1 1\ns 0 0 0 5 1 1 1 0 0\n"}) {
        SCOPED_TRACE(scene);
        RunOptions options;
        options.stdin_path = scratch_file("black", scene);
        // Two keys give two screenshots, the render and the dithered picture: dithering must leave
        // black as it is.
        options.env["LUMO16_KEYS"] = "d q";
        options.env["LUMO16_SCREENSHOT"] = "shot";
        RunResult r = run_lumo16(options);
        EXPECT_EQ(r.status, 0);
        for (int n : {1, 2}) {
            Png png;
            ASSERT_TRUE(read_png(r.dir + "/shot-" + std::to_string(n) + ".png", &png));
            for (unsigned char v : png.rgb)
                ASSERT_EQ(v, 0);
        }
        remove(options.stdin_path.c_str());
    }
}

TEST(HostileInputTest, UnusualInputs)
{
    // A directory opens but reads as nothing: an empty scene.
    RunOptions dir;
    // A missing file is refused when it is opened. A directory gets past that point and fails only
    // when it is read.
    dir.args = {"-i", "/"};
    dir.env["LUMO16_KEYS"] = "q";
    RunResult in_dir = run_lumo16(dir);
    EXPECT_EQ(in_dir.status, 0);
    EXPECT_EQ(in_dir.err, "");

    // Standard input closed: nothing to read, the same.
    RunOptions closed;
    closed.close_stdin = true;
    closed.env["LUMO16_KEYS"] = "q";
    RunResult no_stdin = run_lumo16(closed);
    EXPECT_EQ(no_stdin.status, 0);
    EXPECT_EQ(no_stdin.err, "");
}

}  // namespace
