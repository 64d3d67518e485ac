// SPDX-License-Identifier: MIT
// From the DOS command tail to main's argument vector.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/dos/break_handler.h"
#include "platform/dos/dos.h"

int main(int argc, char **argv);

namespace {

const int MAX_ARGUMENTS = 32;
const uintptr_t COMMAND_TAIL = 0x80;  // in the PSP: a length byte, then the text

char tail[128];
char *arguments[MAX_ARGUMENTS + 1];
char program_name[] = "LUMO16";

}  // namespace

// DOS has no 2>: LUMO16_STDERR=FILE sends standard error to FILE, for
// harnesses that read the program's messages. It stays a text stream.
static void redirect_stderr()
{
    char name[80];
    if (!dos_getenv("LUMO16_STDERR", name, sizeof name))
        return;
    FILE *file = fopen(name, "w");
    if (file)
        stderr = file;
}

extern "C" int dos_start()
{
    redirect_stderr();
    break_handler_install();
    const volatile uint8_t *psp_tail = segment_offset(COMMAND_TAIL);
    int length = (uint8_t)psp_tail[0];
    if (length > 126)
        length = 126;
    for (int i = 0; i < length; ++i)
        tail[i] = (char)psp_tail[1 + i];
    tail[length] = '\0';

    int argc = 0;
    arguments[argc++] = program_name;
    for (char *p = tail; *p && argc < MAX_ARGUMENTS;) {
        while (*p == ' ' || *p == '\t' || *p == '\r')
            ++p;
        if (!*p)
            break;
        arguments[argc++] = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r')
            ++p;
        if (*p)
            *p++ = '\0';
    }
    arguments[argc] = nullptr;
    exit(main(argc, arguments));  // the way out that gives memory back
}
