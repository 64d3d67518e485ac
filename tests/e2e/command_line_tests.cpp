// SPDX-License-Identifier: MIT
// The command line as a user meets it: the real binary, its exit status,
// standard output and error, and logfile.log.
#include <gtest/gtest.h>

#include <vector>

#include "e2e/run_binary.h"

namespace {

// Byte for byte, -o and the stdout and stats lines included.
const std::string USAGE = "Usage: lumo-f [options]\n"
                          "  Reads a scene file from stdin, writes the image to stdout, and stats to stderr.\n"
                          "\n"
                          "Options:\n"
                          "  -s WxH     where W is the width and H the height of the image\n"
                          "  -i <file>  read from <file> instead of stdin\n"
                          "  -o <file>  write to <file> instead of stdout\n"
                          "  -h         this help screen\n"
                          "\n";
// Also expected from runs that refuse their arguments: the log is opened before the command line
// is read.
const std::string STARTED = "starting lumo16\n";
const std::string SIZE_HINT = "-s must be followed by something like \"640x480\"\n";
// The log of a complete run at 320x240. Its third line holds the size, so it fits no other one.
const std::string FULL_LOG = "starting lumo16\n"
                             "loading scene file\n"
                             "initializing graphics: 320x240 8bpp\n"
                             "setting up fixed palette\n"
                             "starting rendering\n"
                             "rendering done\n"
                             "restoring text mode\n";

// The log of a run refused at the mode switch. size is the size as the program understood it,
// which may differ from what was typed: "12abcx34" is logged as 12x34.
std::string log_until_graphics(const char *size)
{
    return STARTED + "loading scene file\n" + "initializing graphics: " + size + " 8bpp\n";
}

// One run and everything it must leave. The texts are compared whole, so an extra line in any of
// them fails the case.
struct CommandCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    std::string log;
};

TEST(CommandLineTest, Table)
{
    const std::string scene = source_path("scenes/twoballs.scn");
    // Arguments are handled from left to right, and the first -h or error ends the run: "-h -x"
    // succeeds where "-x -h" fails. The word after -s or -i is taken as its value even if it looks
    // like an option. What follows a complete size is ignored, and the last -s wins. The log tells
    // how far a run came: STARTED alone means it ended before the scene was loaded, and
    // log_until_graphics that it ended at the mode switch.
    const CommandCase cases[] = {
        {{"-h"}, 0, USAGE, "", STARTED},
        {{"-h", "-x"}, 0, USAGE, "", STARTED},
        {{"-x", "-h"}, 1, "", "unrecognized argument: -x\n" + USAGE, STARTED},
        {{"-o", "out"}, 1, "", "unrecognized argument: -o\n" + USAGE, STARTED},
        {{""}, 1, "", "unrecognized argument: \n" + USAGE, STARTED},
        {{"-"}, 1, "", "unrecognized argument: -\n" + USAGE, STARTED},
        {{"--help"}, 1, "", "unrecognized argument: --help\n" + USAGE, STARTED},
        {{"-s640x480"}, 1, "", "unrecognized argument: -s640x480\n" + USAGE, STARTED},
        {{"scene.scn"}, 1, "", "unrecognized argument: scene.scn\n" + USAGE, STARTED},
        {{"-s", "320X240"}, 1, "", SIZE_HINT, STARTED},
        {{"-s", "x240"}, 1, "", SIZE_HINT, STARTED},
        {{"-s", "320x"}, 1, "", SIZE_HINT, STARTED},
        {{"-s", "320x-5"}, 1, "", SIZE_HINT, STARTED},
        {{"-s", "-i"}, 1, "", SIZE_HINT, STARTED},
        {{"-s"}, 1, "", SIZE_HINT, STARTED},
        {{"-i"}, 1, "", "failed to open input file : No such file or directory\n", STARTED},
        {{"-i", "-h"}, 1, "", "failed to open input file -h: No such file or directory\n", STARTED},
        {{"-i", scene, "-i", "missing.scn"}, 1, "",
         "failed to open input file missing.scn: No such file or directory\n", STARTED},
        {{"-i", scene, "-x"}, 1, "", "unrecognized argument: -x\n" + USAGE, STARTED},
        {{"-s", "320x0"}, 1, "", "malloc failed: Invalid argument\n", STARTED},
        {{"-s", "0x240"}, 1, "", "malloc failed: Invalid argument\n", STARTED},
        {{"-s", "40000x240"}, 1, "", "malloc failed: Invalid argument\n", STARTED},  // -25536 wide
        {{"-s", "640x480", "-i", scene}, 1, "", "currently only 320-wide 8bpp modes supported\n",
         log_until_graphics("640x480")},
        {{"-s", "12abcx34", "-i", scene}, 1, "", "currently only 320-wide 8bpp modes supported\n",
         log_until_graphics("12x34")},
        {{"-s", "320x480", "-i", scene}, 1, "", "currently only 200 and 240 heights supported\n",
         log_until_graphics("320x480")},
        {{"-s", "320x240x7", "-i", scene}, 0, "", "", FULL_LOG},
        {{"-s", "65856x240", "-i", scene}, 0, "", "", FULL_LOG},  // 65856 is 320 in 16 bits
        {{"-s", "640x480", "-s", "320x240", "-i", scene}, 0, "", "", FULL_LOG},
        {{"-i", "missing.scn", "-i", scene}, 1, "",  // each -i is opened when it is met
         "failed to open input file missing.scn: No such file or directory\n", STARTED},
        {{"-i", scene, "-i", scene}, 0, "", "", FULL_LOG},
    };
    for (const CommandCase &c : cases) {
        // The brackets keep an empty argument visible, as "[] ", in a failure message.
        std::string name;
        for (const std::string &a : c.args)
            name += "[" + a + "] ";
        SCOPED_TRACE(name);
        RunOptions options;
        options.args = c.args;
        RunResult r = run_lumo16(options);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.log, c.log);
    }
}

TEST(CommandLineTest, SceneFromStandardInput)
{
    // No arguments are given, so this also fixes the default size: the expected log is that of
    // 320x240.
    RunOptions options;
    options.stdin_path = source_path("scenes/twoballs.scn");
    RunResult r = run_lumo16(options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.log, FULL_LOG);
}

// A log that cannot be opened, or whose disk is full, goes to standard
// error with the message that says so first and nothing lost.
TEST(CommandLineTest, ALogThatCannotBeWrittenGoesToStandardError)
{
    // The last line is no log line but the program's own message, which goes to standard error in
    // any case. Here both share one stream, so their order is checked as well.
    const std::string REST = "starting lumo16\n"
                             "loading scene file\n"
                             "initializing graphics: 640x480 8bpp\n"
                             "currently only 320-wide 8bpp modes supported\n";
    struct Case {
        const char *name;
        bool directory;
        bool full_disk;
        const char *first_line;
    } cases[] = {
        {"unopenable", true, false, "failed to open log file, logging to stderr\n"},
        {"full disk", false, true, "failed to write log file, logging to stderr\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        // A size refused at the mode switch gives a short run that has still written several log
        // lines.
        options.args = {"-s", "640x480"};
        options.log_is_directory = c.directory;
        options.log_on_full_disk = c.full_disk;
        RunResult r = run_lumo16(options);
        EXPECT_EQ(r.status, 1);
        // The comparison covers the whole stream: the notice comes first, and even "starting
        // lumo16" from before the failure follows it.
        EXPECT_EQ(r.err, c.first_line + REST);
    }
}

TEST(CommandLineTest, ExistingLogIsTruncated)
{
    RunOptions options;
    // The help run logs a single line, shorter than the text put into the file below, so a log
    // opened without truncation would keep the old tail.
    options.args = {"-h"};
    RunResult first = run_lumo16(options);
    // A second run where a longer log stands: only its own line is left.
    FILE *f = fopen((first.dir + "/logfile.log").c_str(), "wb");
    fputs("an old and much longer log than the new one\n", f);
    fclose(f);
    // Sharing the scratch folder makes the second run find the file that was just written.
    options.scratch = first.scratch;
    RunResult second = run_lumo16(options);
    EXPECT_EQ(second.log, STARTED);
}

TEST(CommandLineTest, ClosedStandardStreamsNeverCatchTheLog)
{
    // With a standard stream closed, the log file must not take its place:
    // what goes to that stream is lost, and the log holds the log alone.
    struct Case {
        bool close_stdout;
        bool close_stderr;
        std::vector<std::string> args;
        int status;
        std::string log;
    };
    const std::string scene = source_path("scenes/twoballs.scn");
    // Opening a file takes the lowest free descriptor. With standard output closed, a log opened
    // carelessly would become descriptor 1 and collect the help text. The last case closes both
    // streams and is refused at the mode switch: that message must not turn up in the log either.
    const Case cases[] = {
        {true, false, {"-h"}, 0, STARTED},
        {false, true, {"-x"}, 1, STARTED},
        {true, true, {"-s", "640x480", "-i", scene}, 1, STARTED + "loading scene file\ninitializing graphics: 640x480 8bpp\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        RunOptions options;
        options.args = c.args;
        options.close_stdout = c.close_stdout;
        options.close_stderr = c.close_stderr;
        RunResult r = run_lumo16(options);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.log, c.log);
    }
}

// One variable with a value that must be refused. message_part need only occur somewhere in the
// message, so the wording around it may change.
struct EnvCase {
    const char *name;
    const char *value;
    const char *message_part;
};

TEST(CommandLineTest, BadEnvironmentStopsBeforeTheModeSwitch)
{
    // An empty value is refused for the screenshot, marker and thread variables, not taken as
    // unset. For threads both 0 and 257 are out of range, and "q@0" is refused although "esc@1" is
    // a valid key.
    const EnvCase cases[] = {
        {"LUMO16_DISPLAY", "hologram", "LUMO16_DISPLAY"},
        {"LUMO16_KEYS", "d escape", "LUMO16_KEYS"},
        {"LUMO16_KEYS", "q@0", "LUMO16_KEYS"},
        {"LUMO16_SCREENSHOT", "", "LUMO16_SCREENSHOT"},
        {"LUMO16_SCREENSHOT", "/no/such/dir/shot", "LUMO16_SCREENSHOT"},
        {"LUMO16_MARKER", "", "LUMO16_MARKER"},
        {"LUMO16_MARKER", "/no/such/dir/marker", "LUMO16_MARKER"},
        {"LUMO16_THREADS", "0", "LUMO16_THREADS"},
        {"LUMO16_THREADS", "257", "LUMO16_THREADS"},
        {"LUMO16_THREADS", "four", "LUMO16_THREADS"},
        {"LUMO16_THREADS", "", "LUMO16_THREADS"},
    };
    for (const EnvCase &c : cases) {
        SCOPED_TRACE(c.value);
        RunOptions options;
        options.env[c.name] = c.value;
        // The scene is a good one, so that the variable is the only reason to stop.
        options.stdin_path = source_path("scenes/twoballs.scn");
        RunResult r = run_lumo16(options);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message_part), std::string::npos) << r.err;
        // The log ends before "loading scene file", so the environment is checked before any of
        // the scene is read.
        EXPECT_EQ(r.log, STARTED);
    }
}

}  // namespace
