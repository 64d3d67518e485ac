// LUMO16_KEYS: keys typed in front of the real keyboard.
#pragma once

#include <stdint.h>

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
