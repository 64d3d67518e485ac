// SPDX-License-Identifier: MIT
// LUMO16_KEYS: keys typed in front of the real keyboard.
#pragma once

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

struct ScriptedKey {
    uint8_t code;
    long at_poll;  // 0: typed when the program next blocks for a key
};

// Blank-separated tokens: one character for its own code, esc, enter, tab,
// backspace, or 0xNN; a suffix @N types the key before the N-th poll.
// Returns false with a message in `error` on a bad token.
bool parse_key_script(const char *text, std::vector<ScriptedKey> *keys, std::string *error);

// A script as a console plays it: keys typed just before the N-th poll, and
// keys typed each time the program blocks with nothing waiting.
struct KeyScript {
    std::vector<ScriptedKey> timed;
    std::deque<uint8_t> typed;
};

// Parses `text` into `script`; false with a message on a bad token.
bool load_key_script(const char *text, KeyScript *script, std::string *error);
// Poll number `poll` is about to look: the keys timed for it join `waiting`.
void type_timed_keys(const KeyScript &script, long poll, std::deque<uint8_t> *waiting);
// The program blocks: the next typed key joins `waiting`; false when none
// is left.
bool type_next_key(KeyScript *script, std::deque<uint8_t> *waiting);
