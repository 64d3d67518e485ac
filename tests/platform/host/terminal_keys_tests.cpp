// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/terminal_keys.h"

namespace {

// Decodes terminal input into the PC's key codes, once with the input known to be finished and
// once with more possibly to come. The difference matters because a lone Escape byte is also the
// start of longer sequences. Finished input must be used up entirely, while a cut-off sequence is
// left for a later call.
struct SequenceCase {
    std::string bytes;
    std::vector<uint8_t> codes;
};

// The flag complete says that no more bytes will follow; used, if given, receives how many bytes
// were consumed.
std::vector<uint8_t> codes_of(const std::string &bytes, bool complete, size_t *used = nullptr)
{
    std::vector<uint8_t> codes;
    size_t n = terminal_key_codes(bytes.data(), bytes.size(), complete, &codes);
    if (used)
        *used = n;
    return codes;
}

TEST(TerminalKeysTest, SequenceTable)
{
    // Some literals are split because a hex escape takes in every hex digit after it: unsplit, the
    // d after \x1b would become part of the number.
    const SequenceCase cases[] = {
        {"dq", {'d', 'q'}},
        {"Q\r\t", {'Q', 13, 9}},
        {"\x7f", {8}},
        {"\x1b", {27}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
        {"\x1bOA\x1bOH\x1bOF", {0, 0x48, 0, 0x47, 0, 0x4F}},
        {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 0x52, 0, 0x53, 0, 0x49, 0, 0x51}},
        {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E}},
        {"\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {0, 0x3F, 0, 0x40, 0, 0x44, 0, 0x85, 0, 0x86}},
        {"\x1b[[A\x1b[[E", {0, 0x3B, 0, 0x3F}},
        {"\x1b[1;5A\x1b[15;2~", {0, 0x48, 0, 0x3F}},  // modifiers are dropped
        {"\x1b[99~x\x1b[200Zy", {'x', 'y'}},       // unknown sequences vanish whole
        {"\x1b" "d\x1b" "D\x1bq\x1bm", {0, 0x20, 0, 0x20, 0, 0x10, 0, 0x32}},  // Alt and a letter
        {"\x1b" "1\x1b" "0\x1b=\x1b\x7f\x1b\r", {0, 0x78, 0, 0x81, 0, 0x83, 0, 0x0E, 0, 0x1C}},
        {"\x1b~\x1b\x01x", {'x'}},                  // Alt keys a PC has no code for
        {"\x1b\x1b", {27, 27}},                       // Escape twice
        {"\x1b\x1b[A", {27, 0, 0x48}},                // Escape, then an arrow
        {"\xc3\xa9" "d", {'d'}},                       // no PC code for non-ASCII
    };
    for (const SequenceCase &c : cases) {
        size_t used = 0;
        EXPECT_EQ(codes_of(c.bytes, true, &used), c.codes) << c.bytes.substr(1);
        // Bytes that give no code must be consumed too, or they would be met again.
        EXPECT_EQ(used, c.bytes.size());
    }
}

TEST(TerminalKeysTest, CutOffSequencesWaitForTheirRest)
{
    for (std::string part : {"\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[15;"}) {
        size_t used = 99;
        EXPECT_TRUE(codes_of("d" + part, false, &used) == std::vector<uint8_t>{'d'});
        // Only the d is taken; the unfinished sequence stays with the caller, to be offered again
        // with its rest.
        EXPECT_EQ(used, 1u);
    }
    // Nothing more came: the Escape was a key of its own.
    EXPECT_EQ(codes_of("\x1b", true), std::vector<uint8_t>{27});
    // Finished input turns the cut-off start into two plain keys, Escape and the bracket.
    EXPECT_EQ(codes_of("\x1b[", true), (std::vector<uint8_t>{27, '['}));
}

}  // namespace
