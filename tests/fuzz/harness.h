// SPDX-License-Identifier: MIT
// What the fuzz targets do with one input, shared with the regression tests
// that replay the corpus in every ordinary build.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

// Reads the bytes as a scene, traces a 32x24 picture of it, converts every
// pixel and runs one dither pass over the result.
void fuzz_scene_input(const uint8_t *data, size_t size);

// Reads the bytes as a scene and checks the model against the lines it was
// read from. Returns what is wrong, or an empty string.
std::string fuzz_reader_input(const uint8_t *data, size_t size);

// Runs the bytes as a program of port reads and writes, video memory
// writes and BIOS mode sets on a freshly powered adapter, with scan-outs
// between. Returns what is wrong with the adapter's state or picture, or
// an empty string.
std::string fuzz_vga_input(const uint8_t *data, size_t size);

// Fills FrameRows of one of the two sizes with the bytes as 16-bit words
// and redraws them with error diffusion. Returns what is wrong, or an
// empty string.
std::string fuzz_dither_input(const uint8_t *data, size_t size);

// Splits the bytes at NUL bytes into an argument vector and runs it through
// the command line and the size check of the mode switch. Returns the exit
// status the program would end with there (-1: it goes on to the screen).
int fuzz_command_line_input(const uint8_t *data, size_t size);

// The program's standard output and error streams are swapped for these
// while an input runs, so that the fuzzers' own reports stay on the real
// ones. Both start as /dev/null.
extern FILE *fuzz_stdout;
extern FILE *fuzz_stderr;

// For its lifetime, the program writes to the fuzz streams and its log to
// /dev/null.
struct FuzzStreams {
    FILE *saved_out;
    FILE *saved_err;
    FILE *saved_log;
    FuzzStreams();
    ~FuzzStreams();
};

// The bytes as a stream to read, also when there are none.
FILE *fuzz_open_input(const uint8_t *data, size_t size);

// A fuzz target's end on a fault: the message, then an abort libFuzzer
// reports with the input.
void fuzz_fail_on(const std::string &fault);
