// What the fuzz targets do with one input, shared with the regression tests
// that replay the corpus in every ordinary build.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// Reads the bytes as a scene, traces a 32x24 picture of it, converts every
// pixel and runs one dither pass over the result.
void fuzz_scene_input(const uint8_t *data, size_t size);

// Splits the bytes at NUL bytes into an argument vector and runs it through
// the command line and the size check of the mode switch. Returns the exit
// status the program would end with there (-1: it goes on to the screen).
int fuzz_command_line_input(const uint8_t *data, size_t size);

// The program's standard output and error streams are swapped for these
// while an input runs, so that the fuzzers' own reports stay on the real
// ones. Both start as /dev/null.
extern FILE *fuzz_stdout;
extern FILE *fuzz_stderr;
