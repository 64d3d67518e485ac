// Memory from DOS: the largest free block is taken at the first request
// and handed out from the bottom up. free gives back only the last block
// (the scene reader frees what it has just allocated); the rest is the
// program's until it ends.
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include "platform/dos/dos.h"

namespace {

const uint32_t ALIGNMENT = 8;

uint8_t *heap_next;
uint8_t *heap_end;
uint8_t *last_block;
bool heap_tried;

void take_dos_memory()
{
    heap_tried = true;
    uint16_t largest = 0;
    dos_allocate(0xFFFF, &largest);  // fails, and says what there is
    if (largest == 0)
        return;
    DosResult r = dos_allocate(largest, nullptr);
    if (r.failed)
        return;
    uint32_t base = dos_segment_base();
    heap_next = (uint8_t *)(uintptr_t)((uint32_t)r.value * 16 - base);
    heap_end = heap_next + (uint32_t)largest * 16;
}

}  // namespace

void *malloc(size_t size)
{
    if (!heap_tried)
        take_dos_memory();
    uint32_t rounded = (uint32_t)((size + ALIGNMENT - 1) & ~(size_t)(ALIGNMENT - 1));
    if (size == 0 || !heap_next || rounded > (uint32_t)(heap_end - heap_next)) {
        errno = ENOMEM;
        return nullptr;
    }
    last_block = heap_next;
    heap_next += rounded;
    return last_block;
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
        heap_next = last_block;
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
    dos_exit((uint8_t)status);
}
