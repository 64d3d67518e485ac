// SPDX-License-Identifier: MIT
#include "base/checked_alloc.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

[[noreturn]] static void fail(int reason)
{
    errno = reason;
    perror("malloc failed");
    exit(1);
}

void *checked_alloc(long bytes)
{
    // A width or height of 0 (or a negative one) asks for nothing usable.
    if (bytes <= 0)
        fail(EINVAL);
    void *block = calloc(1, (size_t)bytes);
    if (!block)
        fail(ENOMEM);
    return block;
}

void *checked_alloc_uncleared(long bytes)
{
    if (bytes <= 0)
        fail(EINVAL);
    void *block = malloc((size_t)bytes);
    if (!block)
        fail(ENOMEM);
    return block;
}
