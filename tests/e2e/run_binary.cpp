// SPDX-License-Identifier: MIT
#include "e2e/run_binary.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// Starts the program under test as a child process in a scratch directory and returns its exit
// status, both output streams and its log as strings. run_lumo16 prepares the directory, builds
// the environment and argument arrays, spawns, waits, and only then reads the files the child
// left. The result shares ownership of the directory, so a later run given the same one through
// its options finds what the earlier run left there. read_png stands apart and decodes a picture
// into plain RGB bytes.
extern char **environ;

std::string source_path(const std::string &relative)
{
    return std::string(LUMO16_SOURCE_DIR) + "/" + relative;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives no characters, so the caller gets an empty string and no
    // error.
    text << in.rdbuf();
    return text.str();
}

ScratchDir::~ScratchDir()
{
    // With an error_code, remove_all reports a filesystem error there. A throw out of a destructor
    // would end the test process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

static std::vector<std::string> child_environment(const RunOptions &options)
{
    std::map<std::string, std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        size_t eq = entry.find('=');
        // 7 is the length of "LUMO16_". Inherited variables with that prefix are dropped, so
        // settings in the tester's shell do not reach the child.
        if (eq != std::string::npos && entry.compare(0, 7, "LUMO16_") != 0)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["LUMO16_DISPLAY"] = "none";
    // Applied last, so a test can replace any inherited value and even LUMO16_DISPLAY.
    for (const auto &[key, value] : options.env)
        env[key] = value;
    std::vector<std::string> out;
    for (const auto &[key, value] : env)
        out.push_back(key + "=" + value);
    return out;
}

RunResult run_lumo16(const RunOptions &options)
{
    RunResult result;
    result.scratch = options.scratch;
    if (!result.scratch) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char dir_template[] = "/tmp/lumo16-e2e-XXXXXX";
        result.scratch.reset(new ScratchDir{mkdtemp(dir_template)});  // no temporary to remove it
    }
    result.dir = result.scratch->path;
    if (options.log_is_directory)
        mkdir((result.dir + "/logfile.log").c_str(), 0755);
    if (options.log_on_full_disk)
        symlink("/dev/full", (result.dir + "/logfile.log").c_str());

    // envp and argv point into the strings of env and args. Both vectors must stay alive and
    // unchanged until the spawn.
    std::vector<std::string> env = child_environment(options);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {LUMO16_BINARY};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string out_path = result.dir + "/.stdout";
    std::string err_path = result.dir + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they were added, so a relative stdin_path
    // is looked up inside the scratch directory.
    posix_spawn_file_actions_addchdir_np(&actions, result.dir.c_str());
    if (options.close_stdin)
        posix_spawn_file_actions_addclose(&actions, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, options.stdin_path.c_str(), O_RDONLY, 0);
    if (options.close_stdout)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (options.close_stderr)
        posix_spawn_file_actions_addclose(&actions, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int wait_status = 0;
        waitpid(pid, &wait_status, 0);
        // A child killed by a signal is reported as a shell does it: SIGABRT, 6, gives 134. When
        // the spawn fails, status keeps its initial -1.
        result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    if (!options.log_on_full_disk)  // reading /dev/full never ends
        result.log = read_file(result.dir + "/logfile.log");
    return result;
}

bool read_png(const std::string &path, Png *png)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Set before the buffer is sized, because PNG_IMAGE_SIZE works from the format: 320x200 needs
    // 320 * 200 * 3 = 192000 bytes.
    image.format = PNG_FORMAT_RGB;
    png->width = (int)image.width;
    png->height = (int)image.height;
    png->rgb.resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, png->rgb.data(), 0, nullptr);
    png_image_free(&image);
    return ok;
}
