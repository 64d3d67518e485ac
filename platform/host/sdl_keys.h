// SPDX-License-Identifier: MIT
// Host key presses in the SDL window as PC console codes.
#pragma once

#include <SDL.h>
#include <stdint.h>

#include <vector>

// Appends the codes of one key press (none for keys a PC keyboard would not
// send, such as a lone Shift). Shift and Caps Lock are honoured for
// printable characters, on a US layout.
void sdl_key_codes(SDL_Keycode key, uint16_t modifiers, std::vector<uint8_t> *codes);
