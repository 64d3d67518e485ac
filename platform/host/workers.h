// SPDX-License-Identifier: MIT
// Worker threads on the host: how many, and the threads themselves.
#pragma once

#include <stdint.h>

#include <string>

constexpr int16_t MAX_THREADS = 256;

// The threads this process may run on at once (its CPU affinity), at most
// MAX_THREADS.
int16_t available_cores();

// Sets the thread count from LUMO16_THREADS (null: every available core);
// false with a message on a value that is not a whole number from 1 to
// MAX_THREADS.
bool configure_threads(const char *setting, std::string *error);

// For tests: the count platform_thread_count() gives from now on.
void set_thread_count(int16_t count);
