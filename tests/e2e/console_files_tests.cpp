// SPDX-License-Identifier: MIT
// The files the host console leaves for a user or a script: screenshots
// (where their prefix may point, a write that fails only when the file is
// closed) and the marker with its count of key waits.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "e2e/run_binary.h"

namespace {

const char REFUSED_AFTER_START[] = "currently only 320-wide 8bpp modes supported\n";

std::shared_ptr<ScratchDir> scratch_dir()
{
    char dir_template[] = "/tmp/lumo16-e2e-XXXXXX";
    return std::shared_ptr<ScratchDir>(new ScratchDir{mkdtemp(dir_template)});
}

struct PrefixCase {
    const char *prefix;
    bool accepted;
};

// The folder part of the prefix is what must take new files: a run that
// gets past the start (refused later, at the mode switch) accepted it.
TEST(ConsoleFilesTest, ScreenshotPrefixesAreCheckedInTheirOwnFolder)
{
    std::vector<PrefixCase> cases = {
        {"shot", true},
        {"sub/shot", true},
        {"afile/shot", false},
        {"missing/shot", false},
        {"sub/afile/shot", false},
    };
    if (access("/", W_OK) == 0)
        cases.push_back({"/lumo16-never-written", true});  // only a refused run: nothing is written there
    for (const PrefixCase &c : cases) {
        SCOPED_TRACE(c.prefix);
        RunOptions options;
        options.scratch = scratch_dir();
        mkdir((options.scratch->path + "/sub").c_str(), 0755);
        std::ofstream(options.scratch->path + "/afile") << "not a folder\n";
        std::ofstream(options.scratch->path + "/sub/afile") << "not a folder\n";
        options.env["LUMO16_SCREENSHOT"] = c.prefix;
        options.args = {"-s", "640x480", "-i", source_path("scenes/twoballs.scn")};
        RunResult r = run_lumo16(options);
        EXPECT_EQ(r.status, 1);
        if (c.accepted) {
            EXPECT_EQ(r.err, REFUSED_AFTER_START);
        } else {
            EXPECT_NE(r.err.find("LUMO16_SCREENSHOT: cannot write into"), std::string::npos) << r.err;
        }
    }
}

// A black picture is small enough to stay in the stdio buffer: the full
// disk shows only when the file is closed, and must still be reported.
TEST(ConsoleFilesTest, AScreenshotThatFailsWhenClosedIsReported)
{
    RunOptions options;
    options.scratch = scratch_dir();
    ASSERT_EQ(symlink("/dev/full", (options.scratch->path + "/shot-1.png").c_str()), 0);
    options.env = {{"LUMO16_SCREENSHOT", "shot"}, {"LUMO16_KEYS", "q"}};
    RunResult r = run_lumo16(options);  // no scene: nothing but black
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "lumo16: cannot write shot-1.png: No space left on device\n");
}

TEST(ConsoleFilesTest, TheMarkerHoldsTheNumberOfKeyWaits)
{
    const struct {
        const char *keys;
        const char *count;
    } cases[] = {{"q", "1\n"}, {"d q", "2\n"}, {"d d d q", "4\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        RunOptions options;
        options.env = {{"LUMO16_MARKER", "marker"}, {"LUMO16_KEYS", c.keys}};
        options.stdin_path = source_path("scenes/twoballs.scn");
        RunResult r = run_lumo16(options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(r.dir + "/marker"), c.count);
    }
}

}  // namespace
