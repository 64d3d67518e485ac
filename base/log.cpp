// SPDX-License-Identifier: MIT
#include "base/log.h"

#include <stdarg.h>

static const char LOG_FILE_NAME[] = "logfile.log";

FILE *log_stream;

// Tried once per run; never closed, the end of the process closes it.
static void open_log()
{
    log_stream = fopen(LOG_FILE_NAME, "wb");
    if (!log_stream) {
        fputs("failed to open log file, logging to stderr\n", stderr);
        log_stream = stderr;
    }
}

void log_message(const char *format, ...)
{
    if (!log_stream)
        open_log();
    va_list args;
    va_start(args, format);
    vfprintf(log_stream, format, args);
    va_end(args);
    fflush(log_stream);
}
