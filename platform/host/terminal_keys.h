// SPDX-License-Identifier: MIT
// Bytes from a terminal in raw mode as PC console codes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

// Turns the keys at the start of `bytes` into codes and returns how many
// bytes it used. An escape sequence cut off at the end is left for the next
// call unless `complete` is set (nothing more is coming soon), in which case
// a lone Escape is the Escape key.
size_t terminal_key_codes(const char *bytes, size_t length, bool complete, std::vector<uint8_t> *codes);
