// SPDX-License-Identifier: MIT
// Large pages for a large scene's heap. A scene file of some hundred KiB
// becomes megabytes of objects, index and leaf blocks, and in pages of
// 4 KiB each first touch of them is a page fault: in a virtual machine a
// few microseconds each, a sixth of a large scene's start. glibc's heap
// grows by brk; made roomy and marked for huge pages before the scene is
// read, it faults once per 2 MiB, and the render's walks miss the TLB less.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#include "platform/platform.h"

namespace {

const long HUGE_PAGE_BYTES = 2L << 20;
// What a scene keeps, for each byte of its file (about 6 for a field of
// spheres, index and leaves included), with room to spare.
const long HEAP_BYTES_PER_SCENE_BYTE = 8;
// Blocks this size and below come from the heap rather than mappings of
// their own (glibc's largest threshold), so that they share its pages.
const int LARGEST_HEAP_BLOCK = 32 << 20;
const int SMALL_BLOCK = 64;  // a block that marks where the heap's top begins
const long LARGEST_READIED = 256L << 20;  // past this the heap grows as it would

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
// Kept: the unaligned part of the heap before the first huge page, never
// touched past its header. Volatile: a block that is never used may be
// left out by the compiler, and the heap would not grow.
void *volatile head;
void *volatile room_seen;

uintptr_t huge_page_below(uintptr_t address)
{
    return address & ~(uintptr_t)(HUGE_PAGE_BYTES - 1);
}

void ready_heap(long bytes)
{
    if (bytes > LARGEST_READIED)
        bytes = LARGEST_READIED;
    long reach = (bytes + 2 * HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    mallopt(M_MMAP_THRESHOLD, LARGEST_HEAP_BLOCK);
    mallopt(M_TRIM_THRESHOLD, (int)(4 * reach));  // what is freed stays for what comes next
    mallopt(M_TOP_PAD, (int)HUGE_PAGE_BYTES);
    char *probe = (char *)malloc(SMALL_BLOCK);
    if (!probe)
        return;
    uintptr_t top = (uintptr_t)probe + SMALL_BLOCK;
    uintptr_t first_huge = huge_page_below(top + HUGE_PAGE_BYTES - 1);
    if (first_huge - top > (uintptr_t)getpagesize())
        head = malloc(first_huge - top - SMALL_BLOCK);
    char *room = (char *)malloc((size_t)reach);  // the heap grows past it, and it goes back to the top
    room_seen = room;
    uintptr_t room_start = (uintptr_t)room;
    free(room);
    uintptr_t end = (uintptr_t)sbrk(0);
    // Where another allocator serves malloc (the sanitizers'), the blocks
    // lie outside the brk heap: nothing to mark.
    if (room_start > (uintptr_t)probe && room_start + (uintptr_t)reach <= end && huge_page_below(end) > first_huge)
        madvise((void *)first_huge, huge_page_below(end) - first_huge, MADV_HUGEPAGE);
    free(probe);
}
#else
void ready_heap(long) {}
#endif

}  // namespace

void platform_ready_heap_for(FILE *input)
{
    struct stat file;
    if (fstat(fileno(input), &file) != 0 || !S_ISREG(file.st_mode))
        return;  // a pipe or a terminal: its size is not known
    long bytes = (long)file.st_size * HEAP_BYTES_PER_SCENE_BYTE;
    if (bytes >= HUGE_PAGE_BYTES)  // a small heap costs less in small pages than one huge page's clearing
        ready_heap(bytes);
}
