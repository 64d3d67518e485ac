// SPDX-License-Identifier: MIT
#include "platform/host/sdl_keys.h"

#include <string.h>

#include "platform/key_codes.h"

namespace {

// Pairs a key that has no character with the scan code sent after KEY_CODE_EXTENDED.
struct ExtendedKey {
    SDL_Keycode key;
    uint8_t scan;
};

const ExtendedKey EXTENDED_KEYS[] = {
    {SDLK_UP, SCAN_UP},         {SDLK_DOWN, SCAN_DOWN},       {SDLK_LEFT, SCAN_LEFT},
    {SDLK_RIGHT, SCAN_RIGHT},   {SDLK_HOME, SCAN_HOME},       {SDLK_END, SCAN_END},
    {SDLK_PAGEUP, SCAN_PAGE_UP}, {SDLK_PAGEDOWN, SCAN_PAGE_DOWN}, {SDLK_INSERT, SCAN_INSERT},
    {SDLK_DELETE, SCAN_DELETE},
};

// The two strings are matched by position and must be edited together: '2' is at index 2, where
// SHIFTED has '@'.
const char UNSHIFTED[] = "`1234567890-=[]\\;',./";
const char SHIFTED[] = "~!@#$%^&*()_+{}|:\"<>?";

const struct {
    SDL_Keycode key;
    uint8_t code;
} KEYPAD[] = {{SDLK_KP_ENTER, KEY_CODE_ENTER}, {SDLK_KP_PERIOD, '.'}, {SDLK_KP_PLUS, '+'},
              {SDLK_KP_MINUS, '-'}, {SDLK_KP_MULTIPLY, '*'}, {SDLK_KP_DIVIDE, '/'}};

bool extended_code(SDL_Keycode key, uint8_t *scan)
{
    // Relies on SDL numbering F1 to F12 consecutively: F11 gives n = 11, hence SCAN_F11 + 0 =
    // 0x85.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        *scan = function_key_scan(key - SDLK_F1 + 1);
        return true;
    }
    for (const ExtendedKey &e : EXTENDED_KEYS) {
        if (e.key == key) {
            *scan = e.scan;
            return true;
        }
    }
    return false;
}

// 0 when the key gives no single character.
uint8_t character_code(SDL_Keycode key, uint16_t modifiers)
{
    bool shift = modifiers & KMOD_SHIFT;
    if (key >= 'a' && key <= 'z') {
        // Ctrl is tested before Shift and Caps Lock, so they don't alter control codes: Ctrl+C is
        // 'c' - 'a' + 1 = 3.
        if (modifiers & KMOD_CTRL)
            return (uint8_t)(key - 'a' + 1);
        // Shift and Caps Lock cancel out, so both together give lower case.
        bool upper = shift != (bool)(modifiers & KMOD_CAPS);
        return (uint8_t)(upper ? key - 'a' + 'A' : key);
    }
    if (key == ' ')
        return ' ';
    // Zero must stay out, since strchr would match it to the string's terminator.
    if (key > 0 && key < 128) {
        const char *at = strchr(UNSHIFTED, (int)key);
        if (at)
            return (uint8_t)(shift ? SHIFTED[at - UNSHIFTED] : *at);
    }
    // SDL places keypad 0 after keypad 9, so it needs its own test below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return (uint8_t)('1' + (key - SDLK_KP_1));
    if (key == SDLK_KP_0)
        return '0';
    for (const auto &k : KEYPAD)
        if (k.key == key)
            return k.code;
    return 0;
}

}  // namespace

void sdl_key_codes(SDL_Keycode key, uint16_t modifiers, std::vector<uint8_t> *codes)
{
    switch (key) {
    case SDLK_ESCAPE: codes->push_back(KEY_CODE_ESCAPE); return;
    case SDLK_RETURN: codes->push_back(KEY_CODE_ENTER); return;
    case SDLK_BACKSPACE: codes->push_back(KEY_CODE_BACKSPACE); return;
    case SDLK_TAB: codes->push_back(KEY_CODE_TAB); return;
    default: break;
    }
    uint8_t scan;
    if (extended_code(key, &scan)) {
        codes->push_back(KEY_CODE_EXTENDED);
        codes->push_back(scan);
        return;
    }
    uint8_t code = character_code(key, modifiers);
    // A 0 must not be appended: it equals KEY_CODE_EXTENDED, and the code after it would be taken
    // for a scan code.
    if (code)
        codes->push_back(code);
}
