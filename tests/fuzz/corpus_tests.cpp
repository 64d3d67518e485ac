// SPDX-License-Identifier: MIT
// Every seed and every input a fuzzer ever found a fault with, replayed
// through the fuzz targets' own code in the ordinary builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/harness.h"

namespace {

// Replays stored input files through the fuzz entry points and checks what comes back. A scene
// input passes by running to its end, the targets in CHECKED_TARGETS must return an empty string,
// and a command line must give 0, 1 or -1. Each test ends with fixed inputs, empty or literal,
// which do not depend on the files on disk.
std::vector<uint8_t> read_bytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::filesystem::path> files_in(const char *folder)
{
    std::vector<std::filesystem::path> files;
    // The iterator throws when the folder does not exist, which fails the test. The order of the
    // entries is unspecified.
    for (const auto &entry : std::filesystem::directory_iterator(std::string(LUMO16_FUZZ_DIR) + "/" + folder))
        files.push_back(entry.path());
    return files;
}

// The seeds of a target and the inputs it ever found a fault with.
std::vector<std::filesystem::path> inputs_of(const std::string &target)
{
    auto files = files_in(("corpus/" + target).c_str());
    auto found = files_in(("regressions/" + target).c_str());
    files.insert(files.end(), found.begin(), found.end());
    return files;
}

TEST(FuzzCorpusTest, SceneInputsRunThrough)
{
    auto files = inputs_of("scene");
    // With no files the loop would pass without having replayed anything.
    ASSERT_FALSE(files.empty());
    for (const auto &path : files) {
        SCOPED_TRACE(path.string());
        std::vector<uint8_t> bytes = read_bytes(path);
        fuzz_scene_input(bytes.data(), bytes.size());
    }
    fuzz_scene_input(nullptr, 0);
}

// The targets whose checks name a fault.
struct CheckedTarget {
    // Also the folder name under corpus/ and regressions/, so a new entry in the table needs both
    // folders.
    const char *name;
    std::string (*run)(const uint8_t *data, size_t size);
};

const CheckedTarget CHECKED_TARGETS[] = {
    {"scene_reader", fuzz_reader_input},
    {"vga", fuzz_vga_input},
    {"dither", fuzz_dither_input},
};

TEST(FuzzCorpusTest, CheckedInputsFindNoFault)
{
    for (const CheckedTarget &target : CHECKED_TARGETS) {
        auto files = inputs_of(target.name);
        EXPECT_FALSE(files.empty()) << target.name;
        for (const auto &path : files) {
            std::vector<uint8_t> bytes = read_bytes(path);
            EXPECT_EQ(target.run(bytes.data(), bytes.size()), "") << path.string();
        }
        // A null pointer with size 0 is a valid input, so a target must check the size before it
        // reads a byte.
        EXPECT_EQ(target.run(nullptr, 0), "") << target.name;
    }
}

TEST(FuzzCorpusTest, CommandLinesEndAsTheProgramWould)
{
    for (const auto &path : files_in("corpus/command_line")) {
        SCOPED_TRACE(path.string());
        std::vector<uint8_t> bytes = read_bytes(path);
        int status = fuzz_command_line_input(bytes.data(), bytes.size());
        EXPECT_TRUE(status == 0 || status == 1 || status == -1) << status;
    }
    const uint8_t help[] = "-h";
    EXPECT_EQ(fuzz_command_line_input(help, 2), 0);
    // The literal is in two pieces because "\0640" would be read as the octal escape \064 and a 0.
    // sizeof minus 1 leaves out the closing NUL.
    const uint8_t refused[] = "-s\0" "640x480";
    EXPECT_EQ(fuzz_command_line_input(refused, sizeof refused - 1), 1);
    const uint8_t accepted[] = "-s\0" "320x200";
    EXPECT_EQ(fuzz_command_line_input(accepted, sizeof accepted - 1), -1);
}

}  // namespace
