// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/sdl_keys.h"

namespace {

// Feeds single key presses with their modifiers to sdl_key_codes and compares the bytes that come
// out. A character key gives one byte, an extended key gives 0 and then its scan code, and a key
// that types nothing gives no bytes.
struct KeyCase {
    SDL_Keycode key;
    uint16_t modifiers;
    std::vector<uint8_t> codes;
};

TEST(SdlKeysTest, KeyTable)
{
    // Shift and Caps Lock cancel out on letters, Ctrl turns c into 3, and the keypad's 7 gives its
    // digit without Num Lock among the modifiers. F11 and F12 do not continue the run of F1 to
    // F10, which ends at 0x44.
    const KeyCase cases[] = {
        {SDLK_d, KMOD_NONE, {'d'}},
        {SDLK_d, KMOD_LSHIFT, {'D'}},
        {SDLK_d, KMOD_CAPS, {'D'}},
        {SDLK_d, KMOD_CAPS | KMOD_RSHIFT, {'d'}},
        {SDLK_q, KMOD_NONE, {'q'}},
        {SDLK_c, KMOD_LCTRL, {3}},
        {SDLK_1, KMOD_NONE, {'1'}},
        {SDLK_1, KMOD_LSHIFT, {'!'}},
        {SDLK_1, KMOD_CAPS, {'1'}},  // Caps Lock leaves digits alone
        {SDLK_SLASH, KMOD_LSHIFT, {'?'}},
        {SDLK_QUOTE, KMOD_LSHIFT, {'"'}},
        {SDLK_SPACE, KMOD_NONE, {' '}},
        {SDLK_ESCAPE, KMOD_NONE, {27}},
        {SDLK_RETURN, KMOD_NONE, {13}},
        {SDLK_KP_ENTER, KMOD_NONE, {13}},
        {SDLK_BACKSPACE, KMOD_NONE, {8}},
        {SDLK_TAB, KMOD_NONE, {9}},
        {SDLK_UP, KMOD_NONE, {0, 0x48}},
        {SDLK_DOWN, KMOD_NONE, {0, 0x50}},
        {SDLK_LEFT, KMOD_NONE, {0, 0x4B}},
        {SDLK_RIGHT, KMOD_NONE, {0, 0x4D}},
        {SDLK_HOME, KMOD_NONE, {0, 0x47}},
        {SDLK_END, KMOD_NONE, {0, 0x4F}},
        {SDLK_PAGEUP, KMOD_NONE, {0, 0x49}},
        {SDLK_PAGEDOWN, KMOD_NONE, {0, 0x51}},
        {SDLK_INSERT, KMOD_NONE, {0, 0x52}},
        {SDLK_DELETE, KMOD_NONE, {0, 0x53}},
        {SDLK_F1, KMOD_NONE, {0, 0x3B}},
        {SDLK_F10, KMOD_NONE, {0, 0x44}},
        {SDLK_F11, KMOD_NONE, {0, 0x85}},
        {SDLK_F12, KMOD_NONE, {0, 0x86}},  // the window keeps F12 for itself
        {SDLK_KP_7, KMOD_NONE, {'7'}},
        {SDLK_LSHIFT, KMOD_LSHIFT, {}},
        {SDLK_CAPSLOCK, KMOD_NONE, {}},
    };
    for (const KeyCase &c : cases) {
        // A fresh list for each row, so that comparing whole lists also catches surplus bytes.
        std::vector<uint8_t> codes;
        sdl_key_codes(c.key, c.modifiers, &codes);
        EXPECT_EQ(codes, c.codes) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
    }
}

}  // namespace
