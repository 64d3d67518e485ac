// SPDX-License-Identifier: MIT
// libpng, loaded when the first screenshot is written rather than when the
// program starts: it and zlib cost every run a tenth of a millisecond to
// load, and most runs take no screenshot.
#pragma once

#include <png.h>

#include <string>

#define LUMO16_PNG_FUNCTIONS(X)   \
    X(png_create_info_struct)     \
    X(png_create_write_struct)    \
    X(png_destroy_write_struct)   \
    X(png_init_io)                \
    X(png_set_compression_level)  \
    X(png_set_filter)             \
    X(png_set_IHDR)               \
    X(png_set_longjmp_fn)         \
    X(png_write_end)              \
    X(png_write_info)             \
    X(png_write_row)

struct PngLibrary {
#define LUMO16_PNG_POINTER(name) decltype(&::name) name = nullptr;
    LUMO16_PNG_FUNCTIONS(LUMO16_PNG_POINTER)
#undef LUMO16_PNG_POINTER
};

// The library's functions, or null with a message.
const PngLibrary *load_png_library(std::string *error);
