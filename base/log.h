// SPDX-License-Identifier: MIT
// The progress log, logfile.log in the current directory.
#pragma once

#include <stdio.h>

// Opened lazily by the first message; standard error when it cannot be,
// or once a message cannot be written to it in full.
extern FILE *log_stream;

void log_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
