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

// DOS runs one thread: there the paths that share a build out are left out.
#if defined(LUMO16_TARGET_DOS)
constexpr bool BUILDS_ARE_SHARED = false;
#else
constexpr bool BUILDS_ARE_SHARED = true;
#endif

// The number in *next, counted up: each number goes to one caller alone,
// however many threads ask at once. (A 386 has no atomic add to count with.)
inline int32_t take_next(int32_t *next)
{
    if constexpr (BUILDS_ARE_SHARED)
        return __atomic_fetch_add(next, 1, __ATOMIC_RELAXED);
    return (*next)++;
}
