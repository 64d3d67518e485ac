#pragma once

#include <string>

#include "platform/host/vga_scanout.h"

// Writes the picture as an 8-bit RGB PNG; false with a message on failure.
bool write_png(const std::string &path, const ScanoutPicture &picture, std::string *error);
