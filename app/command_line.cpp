// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <ctype.h>
#include <errno.h>
#include <string.h>

const char USAGE_TEXT[] =
    "Usage: lumo-f [options]\n"
    "  Reads a scene file from stdin, writes the image to stdout, and stats to stderr.\n"
    "\n"
    "Options:\n"
    "  -s WxH     where W is the width and H the height of the image\n"
    "  -i <file>  read from <file> instead of stdin\n"
    "  -o <file>  write to <file> instead of stdout\n"
    "  -h         this help screen\n"
    "\n";

static const int GO_ON = -1;

static int unrecognized(const char *argument)
{
    fprintf(stderr, "unrecognized argument: %s\n", argument);
    fputs(USAGE_TEXT, stderr);
    return 1;
}

static int open_input(const char *name, CommandLine *line)
{
    errno = 0;
    // A scene is text: on DOS a Ctrl+Z byte ends it, as standard input.
    FILE *file = fopen(name, "r");
    if (!file) {
        fprintf(stderr, "failed to open input file %s: %s\n", name, strerror(errno));
        return 1;
    }
    // The last -i is the input; an earlier file is no longer needed.
    if (line->input && line->input != stdin)
        fclose(line->input);
    line->input = file;
    return GO_ON;
}

// The number of the leading digits, modulo 65536, read as two's complement.
// Done digit by digit so that no length of number overflows.
static int16_t leading_number(const char *digits)
{
    uint16_t value = 0;
    for (; isdigit((unsigned char)*digits); ++digits)
        value = (uint16_t)(value * 10u + (unsigned)(*digits - '0'));
    return (int16_t)value;
}

// Leading digits of the width, then the digits right after the first 'x'.
static int read_size(const char *value, CommandLine *line)
{
    const char *x = value ? strchr(value, 'x') : nullptr;
    if (!value || !isdigit((unsigned char)value[0]) || !x || !isdigit((unsigned char)x[1])) {
        fputs("-s must be followed by something like \"640x480\"\n", stderr);
        return 1;
    }
    line->width = leading_number(value);
    line->height = leading_number(x + 1);
    return GO_ON;
}

int parse_command_line(int argc, char **argv, CommandLine *line)
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] != '-' || arg[1] == '\0' || arg[2] != '\0')
            return unrecognized(arg);
        int status = GO_ON;
        switch (arg[1]) {
        case 'h':
            fputs(USAGE_TEXT, stdout);
            return 0;
        case 'i':
            status = open_input(i + 1 < argc ? argv[++i] : "", line);
            break;
        case 's':
            status = read_size(i + 1 < argc ? argv[++i] : nullptr, line);
            break;
        default:
            return unrecognized(arg);
        }
        if (status != GO_ON)
            return status;
    }
    return GO_ON;
}
