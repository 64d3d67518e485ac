// SPDX-License-Identifier: MIT
// libFuzzer target: any argument vector ends with status 0 or 1 and one of
// the program's own messages, or goes on to the screen with an accepted size.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "app/command_line.h"
#include "fuzz/harness.h"

// Feeds each input to fuzz_command_line_input and aborts when the text caught from the error
// stream does not fit the status returned. LLVMFuzzerInitialize has to come first: it points
// fuzz_stderr at a memory stream, which FuzzStreams then keeps, as it opens /dev/null only for a
// stream that is still null.
static bool starts_with(const std::string &text, const char *prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

static bool ends_with(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

static bool is_program_message(const std::string &text, int status)
{
    // Both outcomes must leave the error stream silent; any other status needs one of the messages
    // below.
    if (status == -1 || status == 0)
        return text.empty();
    return (starts_with(text, "unrecognized argument: ") && ends_with(text, USAGE_TEXT)) ||
           text == "-s must be followed by something like \"640x480\"\n" ||
           (starts_with(text, "failed to open input file ") && ends_with(text, "\n")) ||
           text == "currently only 320-wide 8bpp modes supported\n" ||
           text == "currently only 200 and 240 heights supported\n";
}

static char *messages;
static size_t messages_size;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_stderr = open_memstream(&messages, &messages_size);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int status = fuzz_command_line_input(data, size);
    // messages and messages_size are only up to date after a flush.
    fflush(fuzz_stderr);
    std::string text(messages, messages_size);
    // Without this, the next input's text would be appended to this one's.
    rewind(fuzz_stderr);
    if (!is_program_message(text, status)) {
        fprintf(stderr, "status %d with the message \"%s\"\n", status, text.c_str());
        abort();
    }
    return 0;
}
