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
    va_list again;
    va_copy(again, args);
    bool written = vfprintf(log_stream, format, args) >= 0 && fflush(log_stream) == 0;
    va_end(args);
    // A full disk: from this message on, the log goes where an unopenable
    // one does, so that nothing is lost without a word.
    if (!written && log_stream != stderr) {
        fputs("failed to write log file, logging to stderr\n", stderr);
        log_stream = stderr;
        vfprintf(stderr, format, again);
    }
    va_end(again);
}
