// SPDX-License-Identifier: MIT
// What LUMO16.COM holds of its console messages while the picture is
// shown, and writes out at the end: with DOS's calls faked, each case in
// a process of its own (the hold is given back once per run).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/dos/console_hold.h"
#include "platform/dos/dos.h"

namespace {

const uint16_t STANDARD_ERROR = 2;
const uint16_t CONSOLE_DEVICE = 0x82;  // a device, the console's output
const size_t HELD_SIZE = 2048;

std::string written;

}  // namespace

DosResult dos_device_info(uint16_t)
{
    return {CONSOLE_DEVICE, false};
}

DosResult dos_write(uint16_t handle, const void *bytes, uint16_t count)
{
    if (handle == STANDARD_ERROR)
        written.append(static_cast<const char *>(bytes), count);
    return {count, false};
}

namespace {

struct HoldCase {
    const char *name;
    int long_line;  // characters of a first line longer than what is held, or 0
    int lines;      // then this many short lines
    int chunk;      // written this many bytes at a time, as the stream flushes
};

std::string messages(const HoldCase &c)
{
    std::string text = c.long_line ? std::string(c.long_line, 'x') + "\r\n" : "";
    for (int i = 0; i < c.lines; ++i)
        text += std::string("unknown type: ") + (char)('a' + i % 26) + "\r\n";
    return text;
}

// In the child: hold, release, and exit 0 when what came out is the
// messages' last whole lines, as many as fit.
[[noreturn]] void hold_and_check(const HoldCase &c)
{
    std::string text = messages(c);
    for (size_t at = 0; at < text.size(); at += c.chunk) {
        size_t count = std::min((size_t)c.chunk, text.size() - at);
        if (!console_hold_takes(STANDARD_ERROR, text.data() + at, (uint16_t)count))
            exit(2);
    }
    console_hold_release();
    std::string expected = text;
    if (text.size() > HELD_SIZE) {
        size_t oldest = text.size() - HELD_SIZE;
        size_t line_start = text.find('\n', oldest == 0 ? 0 : oldest - 1);
        expected = line_start == std::string::npos ? "" : text.substr(line_start + 1);
    }
    if (written != expected) {
        fprintf(stderr, "wrote %zu bytes, from \"%.20s\"; wanted %zu, from \"%.20s\"\n", written.size(),
                written.c_str(), expected.size(), expected.c_str());
        exit(1);
    }
    exit(0);
}

TEST(ConsoleHoldTest, WritesTheLastWholeLinesThatFit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const HoldCase CASES[] = {
        {"a few lines", 0, 10, 17},
        {"just under the hold", 0, 120, 64},
        {"just over it", 0, 121, 64},
        {"wrapped near its start", 0, 126, 17},
        {"wrapped again and again", 0, 1000, 512},
        {"byte by byte", 0, 200, 1},
        {"a line longer than the hold, then a few", 3000, 5, 100},
        {"a line longer than the hold alone", 3000, 0, 100},
    };
    for (const HoldCase &c : CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(hold_and_check(c), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
