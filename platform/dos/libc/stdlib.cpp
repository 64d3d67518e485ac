// SPDX-License-Identifier: MIT
// The heap: the largest extended memory block, when there is an XMS driver
// (or the VCPI server's pages, under a memory manager without one),
// and the largest free block of conventional memory, each taken at the
// first request and handed out from the bottom up. Extended memory is used
// first; conventional memory is kept for when it runs out. free gives back
// only the last block; the rest is the program's until it ends.
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include "platform/dos/console_hold.h"
#include "platform/dos/dos.h"
#include "platform/dos/vcpi.h"
#include "platform/dos/xms.h"

namespace {

const uint32_t ALIGNMENT = 8;
const uint32_t PARAGRAPH = 16;
const int ARENAS = 2;  // extended, then conventional

struct Arena {
    uint8_t *next;
    uint8_t *end;
};

Arena arenas[ARENAS];
uint8_t *last_block;
Arena *last_arena;
bool heap_tried;

// A block at a linear address, as a pointer of the program's segment.
uint8_t *at_linear(uint32_t linear)
{
    return (uint8_t *)(uintptr_t)(linear - dos_segment_base());
}

// From the XMS driver; a VCPI client without one asks the server for pages.
void take_extended_memory(Arena *arena)
{
    XmsBlock block;
    bool taken = xms_take_largest(&block) ||
                 (vcpi_active() && vcpi_take_pages(VCPI_MAPPED_LIMIT, &block.linear, &block.size));
    if (!taken)
        return;
    arena->next = at_linear(block.linear);
    arena->end = arena->next + block.size;
}

void take_dos_memory(Arena *arena)
{
    uint16_t largest = 0;
    dos_allocate(0xFFFF, &largest);  // fails, and says what there is
    if (largest == 0)
        return;
    DosResult r = dos_allocate(largest, nullptr);
    if (r.failed)
        return;
    arena->next = at_linear((uint32_t)r.value * PARAGRAPH);
    arena->end = arena->next + (uint32_t)largest * PARAGRAPH;
}

void take_memory()
{
    heap_tried = true;
    take_extended_memory(&arenas[0]);
    take_dos_memory(&arenas[1]);
}

}  // namespace

void *malloc(size_t size)
{
    if (!heap_tried)
        take_memory();
    uint32_t rounded = (uint32_t)((size + ALIGNMENT - 1) & ~(size_t)(ALIGNMENT - 1));
    if (size == 0 || rounded < size) {
        errno = ENOMEM;
        return nullptr;
    }
    for (Arena &arena : arenas) {
        if (arena.next && rounded <= (uint32_t)(arena.end - arena.next)) {
            last_block = arena.next;
            last_arena = &arena;
            arena.next += rounded;
            return last_block;
        }
    }
    errno = ENOMEM;
    return nullptr;
}

void *calloc(size_t count, size_t size)
{
    if (size && count > 0xFFFFFFFFu / size) {
        errno = ENOMEM;
        return nullptr;
    }
    void *block = malloc(count * size);
    if (block)
        memset(block, 0, count * size);
    return block;
}

void free(void *block)
{
    if (block && block == last_block) {
        last_arena->next = last_block;
        last_block = nullptr;
    }
}

int atoi(const char *text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    int value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + (*text - '0');
    return negative ? -value : value;
}

void exit(int status)
{
    fflush(stdout);
    fflush(stderr);
    console_hold_release();  // the text mode is back by now
    xms_release();  // conventional memory DOS takes back itself
    vcpi_release();
    dos_exit((uint8_t)status);
}
