// SPDX-License-Identifier: MIT
#include "platform/host/screenshot.h"

#include <errno.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/png_library.h"

// Turns the current scan-out into a numbered PNG file. save_picture_as_next picks a name and
// fetches the picture, write_png owns the FILE, and encode_png drives libpng on it.
static const int SCREENSHOT_COMPRESSION = 1;

// libpng reports errors by longjmp; nothing with a destructor lives here.
static bool encode_png(const PngLibrary &lib, FILE *file, const ScanoutPicture &picture)
{
    png_structp png = lib.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? lib.png_create_info_struct(png) : nullptr;
    // png_jmpbuf, through the loaded library.
    if (!info || setjmp(*lib.png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        // Reached when a struct cannot be created, and again when a later libpng call jumps back
        // to the setjmp above with a non-zero result.
        lib.png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    lib.png_init_io(png, file);
    // Screenshots are taken while the user waits: fast beats small.
    lib.png_set_compression_level(png, SCREENSHOT_COMPRESSION);
    lib.png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    lib.png_set_IHDR(png, info, (png_uint_32)picture.width, (png_uint_32)picture.height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    lib.png_write_info(png, info);
    // Rows are packed, three bytes a pixel: at width 640, row 2 starts at byte 2 * 640 * 3 = 3840.
    for (int y = 0; y < picture.height; ++y)
        lib.png_write_row(png, &picture.rgb[(size_t)y * picture.width * 3]);
    lib.png_write_end(png, nullptr);
    lib.png_destroy_write_struct(&png, &info);
    return true;
}

bool write_png(const std::string &path, const ScanoutPicture &picture, std::string *error)
{
    const PngLibrary *lib = load_png_library(error);
    if (!lib)
        return false;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + path + ": " + strerror(errno);
        return false;
    }
    bool encoded = encode_png(*lib, file, picture);
    // fclose is tested first so that the file is closed even after a failed encode. It also
    // flushes, so a write error may first appear here; errno is quoted only when fclose alone
    // failed.
    if (fclose(file) != 0 || !encoded) {
        *error = "cannot write " + path + (encoded ? std::string(": ") + strerror(errno) : "");
        return false;
    }
    return true;
}

std::string save_picture_as_next(const std::string &prefix)
{
    std::string path;
    // With PREFIX-1 and PREFIX-3 present this gives PREFIX-2. A missing directory also ends the
    // search, and write_png then reports it.
    for (int n = 1;; ++n) {
        path = prefix + "-" + std::to_string(n) + ".png";
        if (access(path.c_str(), F_OK) != 0)
            break;
    }
    ScanoutPicture picture;
    vga_scanout(&picture);
    std::string error;
    if (!write_png(path, picture, &error)) {
        fprintf(stderr, "lumo16: %s\n", error.c_str());
        return "";
    }
    return path;
}
