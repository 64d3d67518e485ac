// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/vga/scanout.h"

// Writes the picture as an 8-bit RGB PNG; false with a message on failure.
bool write_png(const std::string &path, const ScanoutPicture &picture, std::string *error);

// Saves the current scan-out as PREFIX-N.png with the first N from 1 on
// that names no existing file; returns the path, or empty after a message
// on standard error.
std::string save_picture_as_next(const std::string &prefix);
