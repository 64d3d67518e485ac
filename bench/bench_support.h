// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Reads a scene file of bench/scenes or scenes/ into the scene model, with
// the program's image size and frame rows set up for it.
void bench_load(const std::string &path, int width, int height);
std::string bench_path(const std::string &relative);
