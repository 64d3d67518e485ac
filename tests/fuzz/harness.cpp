// SPDX-License-Identifier: MIT
#include "fuzz/harness.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "base/frame.h"
#include "base/log.h"
#include "base/pixel_format.h"
#include "display/dither.h"
#include "display/palette.h"
#include "display/vga_driver.h"
#include "platform/vga/adapter.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "trace/camera.h"
#include "trace/shade.h"

// Carries one fuzz input through the program's own code in this process, either as a scene that is
// read, traced and dithered, or as an argument vector that is parsed and tried on the mode switch.
// Both entry points first create a FuzzStreams, which redirects the output, error and log streams
// until it goes out of scope, also on an early return. The scene path frees the model before and
// after, so objects do not carry over between inputs.
FILE *fuzz_stdout;
FILE *fuzz_stderr;

namespace {

const int16_t FUZZ_WIDTH = 32;
const int16_t FUZZ_HEIGHT = 24;
const size_t MAX_ARGUMENTS = 32;

uint16_t fuzz_pixels[FUZZ_HEIGHT][FUZZ_WIDTH];
uint16_t *fuzz_rows[FUZZ_HEIGHT];

FILE *fuzz_log;

void open_streams()
{
    // Each stream is opened once and kept for later inputs. One that a fuzz target has already set
    // is left alone.
    if (!fuzz_log)
        fuzz_log = fopen("/dev/null", "wb");
    if (!fuzz_stdout)
        fuzz_stdout = fopen("/dev/null", "wb");
    if (!fuzz_stderr)
        fuzz_stderr = fopen("/dev/null", "wb");
}

// A fresh adapter with the fixed palette, as after the program's mode switch.
void prepare_display()
{
    vga_power_on();
    setup_fixed_palette();
    for (int y = 0; y < FUZZ_HEIGHT; ++y)
        fuzz_rows[y] = fuzz_pixels[y];
}

void trace_small_picture()
{
    // Whoever runs the harness gets the image globals back as they were.
    struct Saved {
        int16_t width = xres, height = yres;
        float ratio = aspect;
        FrameRows rows = frame_rows;
        ~Saved() { xres = width, yres = height, aspect = ratio, frame_rows = rows; }
    } saved;
    xres = FUZZ_WIDTH;
    yres = FUZZ_HEIGHT;
    // Divided as double, 32 / 24 gives 1.333; as integers it would give 1.
    aspect = (float)((double)xres / yres);
    // prepare_display fills these row pointers, so it has to run before the trace.
    frame_rows.rows = fuzz_rows;
    for (int16_t y = 0; y < yres; ++y) {
        for (int16_t x = 0; x < xres; ++x) {
            Vector3f c = cast_ray(primary_ray_for_pixel(x, y), 0);
            fuzz_pixels[y][x] = pack_rgb565({channel_to_byte(c.x), channel_to_byte(c.y), channel_to_byte(c.z)});
        }
    }
    dither_redisplay();
}

}  // namespace

FuzzStreams::FuzzStreams() : saved_out(stdout), saved_err(stderr), saved_log(log_stream)
{
    open_streams();
    stdout = fuzz_stdout;
    stderr = fuzz_stderr;
    log_stream = fuzz_log;
}

FuzzStreams::~FuzzStreams()
{
    // Flushed before the swap back, while the names still mean the fuzz streams.
    fflush(stdout);
    fflush(stderr);
    stdout = saved_out;
    stderr = saved_err;
    log_stream = saved_log;
}

FILE *fuzz_open_input(const uint8_t *data, size_t size)
{
    // fmemopen refuses an empty buffer; one byte of it read as nothing will do.
    static const char EMPTY[1] = {0};
    if (!size) {
        FILE *input = fmemopen((void *)EMPTY, 1, "r");
        // Uses up the single byte, so the reader's first read meets the end of the file.
        fgetc(input);
        return input;
    }
    return fmemopen((void *)data, size, "rb");
}

void fuzz_fail_on(const std::string &fault)
{
    if (fault.empty())
        return;
    fprintf(stderr, "fault: %s\n", fault.c_str());
    abort();
}

void fuzz_scene_input(const uint8_t *data, size_t size)
{
    FuzzStreams streams;
    prepare_display();
    free_scene();
    FILE *input = fuzz_open_input(data, size);
    read_scene(input);
    fclose(input);
    trace_small_picture();
    free_scene();
}

int fuzz_command_line_input(const uint8_t *data, size_t size)
{
    FuzzStreams streams;
    // The program name takes the first slot, which leaves room for 31 arguments; bytes after those
    // are ignored. "-s", NUL, "320x200" becomes lumo16, -s, 320x200, and two NULs in a row give an
    // empty argument.
    std::vector<std::string> words(1, "lumo16");
    std::string word;
    for (size_t i = 0; i < size && words.size() < MAX_ARGUMENTS; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += (char)data[i];
        }
    }
    // The last word needs no closing NUL, and a trailing NUL does not add an empty argument.
    if (!word.empty() && words.size() < MAX_ARGUMENTS)
        words.push_back(word);
    // Pointers are taken only once words is complete, since a later push_back could move the
    // strings.
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    CommandLine line = {stdin, 320, 240};
    int status = parse_command_line((int)words.size(), argv.data(), &line);
    // Closes only a stream the parser opened; stdin must stay open for the inputs that follow.
    if (line.input != stdin)
        fclose(line.input);
    if (status >= 0)
        return status;
    // A size that the mode switch refuses ends the run there; an accepted
    // one would go on to the screen, so the adapter is put back.
    vga_power_on();
    if (set_video_mode(line.width, line.height, 8) != 0)
        return 1;
    restore_vga_state();
    return -1;
}
