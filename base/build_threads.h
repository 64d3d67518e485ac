// SPDX-License-Identifier: MIT
// Threads a build before the render (the index's, the screen tiles') may
// share its work with: `start` runs work(context, worker) for workers 1 to
// count - 1 and returns at once, `join` waits for them (the target's worker
// threads, given by the program driver).
#pragma once

#include <stdint.h>

struct BuildThreads {
    int16_t count;
    void (*start)(void (*work)(void *context, int16_t worker), void *context);
    void (*join)();
};
