// SPDX-License-Identifier: MIT
#pragma once

#include <stdint.h>
#include <stdio.h>

extern const char USAGE_TEXT[];

struct CommandLine {
    FILE *input;  // the scene stream: stdin unless -i named a file
    int16_t width;
    int16_t height;
};

// Reads the arguments after the program name into `line`. Returns -1 when
// the run goes on, or the exit status (after -h, or after writing the
// message for a refused argument).
int parse_command_line(int argc, char **argv, CommandLine *line);
