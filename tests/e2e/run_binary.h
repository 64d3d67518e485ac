// SPDX-License-Identifier: MIT
// Runs the real lumo16 binary in a scratch directory of its own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

// Removed, with all it holds, when the last result that uses it goes.
struct ScratchDir {
    std::string path;
    ~ScratchDir();
};

struct RunResult {
    std::shared_ptr<ScratchDir> scratch;
    int status = -1;
    std::string out;
    std::string err;
    std::string log;  // logfile.log, empty when it was not written
    std::string dir;  // the scratch directory, for screenshots
};

struct RunOptions {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;  // added to LUMO16_DISPLAY=none
    std::string stdin_path = "/dev/null";
    bool close_stdin = false;
    bool close_stdout = false;
    bool close_stderr = false;
    bool log_is_directory = false;  // makes logfile.log impossible to open
    bool log_on_full_disk = false;  // logfile.log is /dev/full: opened, never written
    std::shared_ptr<ScratchDir> scratch;  // run where an earlier run ran
};

RunResult run_lumo16(const RunOptions &options);

std::string source_path(const std::string &relative);
std::string read_file(const std::string &path);

struct Png {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// False when the file is missing or not an 8-bit RGB PNG.
bool read_png(const std::string &path, Png *png);
