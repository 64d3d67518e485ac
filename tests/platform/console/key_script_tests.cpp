// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/host/console.h"
#include "platform/console/key_script.h"
#include "platform/platform.h"

namespace {

// Checks key scripts at two levels: the parser over tables of good and bad texts, then a whole
// script played through the console. Parsing turns each blank-separated token into a code and a
// poll number, where 0 marks a plain key. The console then delivers timed keys by counting calls
// of console_key_waiting, and plain ones when a read would block.
struct ScriptCase {
    const char *text;
    std::vector<std::pair<int, long>> keys;  // code, poll
};

TEST(KeyScriptTest, Tokens)
{
    const ScriptCase cases[] = {
        {"d d q", {{'d', 0}, {'d', 0}, {'q', 0}}},
        {"  Q\tx  ", {{'Q', 0}, {'x', 0}}},
        {"d\nq\r\vx\fesc\n", {{'d', 0}, {'q', 0}, {'x', 0}, {27, 0}}},  // every blank of the C locale
        {"esc enter tab backspace", {{27, 0}, {13, 0}, {9, 0}, {8, 0}}},
        {"0x00 0xff 0x7", {{0, 0}, {255, 0}, {7, 0}}},
        {"esc@3 d@1 @", {{27, 3}, {'d', 1}, {'@', 0}}},
        {"", {}},
    };
    for (const ScriptCase &c : cases) {
        std::vector<ScriptedKey> keys;
        std::string error;
        ASSERT_TRUE(parse_key_script(c.text, &keys, &error)) << c.text << ": " << error;
        // Stops the test on a mismatch, since the loop below indexes both lists with one counter.
        ASSERT_EQ(keys.size(), c.keys.size()) << c.text;
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].code, c.keys[i].first) << c.text;
            EXPECT_EQ(keys[i].at_poll, c.keys[i].second) << c.text;
        }
    }
}

TEST(KeyScriptTest, BadTokens)
{
    // Polls count from 1, so d@0 is refused; a good first token does not rescue a bad second one.
    for (const char *text : {"dd", "escape", "0x100", "0x", "0xg1", "d@", "d@0", "d@x", "d@-1", "q d@99999999999"}) {
        std::vector<ScriptedKey> keys;
        std::string error;
        EXPECT_FALSE(parse_key_script(text, &keys, &error)) << text;
        EXPECT_NE(error.find("LUMO16_KEYS"), std::string::npos);
    }
}

TEST(KeyScriptTest, TimedKeysArriveAtTheirPollAndPlainOnesAtBlocks)
{
    // The console's state is global, so the test starts from a fresh one.
    host_console = HostConsole();
    std::string error;
    ASSERT_TRUE(console_configure("a esc@2 b", nullptr, nullptr, &error));
    // Poll 1 finds nothing although a stands first, since polls pass over plain keys; poll 2
    // brings esc@2.
    EXPECT_FALSE(console_key_waiting());
    EXPECT_TRUE(console_key_waiting());
    EXPECT_EQ(console_read_key(), 27);
    EXPECT_FALSE(console_key_waiting());
    EXPECT_EQ(console_read_key(), 'a');  // blocks: the next plain key is typed
    EXPECT_EQ(console_read_key(), 'b');
    EXPECT_EQ(console_read_key(), 27);  // script used up, no keyboard
    EXPECT_EQ(console_read_key(), 27);
}

}  // namespace
