// SPDX-License-Identifier: MIT
// What the program needs of the machine: VGA ports, the BIOS mode switch,
// video memory and the console keyboard. One implementation per target,
// chosen at build time.
#pragma once

#include <stdint.h>
#include <stdio.h>

uint8_t port_in8(uint16_t port);
void port_out8(uint16_t port, uint8_t value);
// Low byte to `port`, high byte to `port + 1`, as `out dx, ax` does.
void port_out16(uint16_t port, uint16_t value);

// BIOS video service, interrupt 0x10: function 0x00 sets a mode, 0x0F
// tells the current one.
void bios_set_video_mode(uint8_t mode);
uint8_t bios_get_video_mode();

bool console_key_waiting();  // never blocks
uint8_t console_read_key();  // blocks; no echo; extended keys give 0, then the scan code

// Called first of all, before anything opens a file: where standard input,
// output or error is closed, it is opened on nothing (/dev/null), so that
// no file the program opens takes its place.
void platform_open_standard_streams();

// Prepares the console and display before the program needs them. Returns
// 0, or -1 after writing its own message to standard error.
int platform_start();

// Threads for the program's work. The count is the threads that may work at
// once, the caller's among them: 1 on a target without threads. Starting
// runs work(context, worker) on count - 1 threads besides the caller, for
// workers 1 to count - 1, and returns at once; joining waits until each
// has returned. Only the caller's thread touches ports, video memory and
// the console.
int16_t platform_thread_count();
void platform_start_workers(void (*work)(void *context, int16_t worker), void *context);
void platform_join_workers();

// Called before the scene is read from `input` and kept. Where the system
// has large pages, the heap is readied for what a scene of that file's size
// keeps; elsewhere, and for a small scene or a pipe, nothing is done.
void platform_ready_heap_for(FILE *input);

// Shows a line of how far reading and indexing the scene have come, where
// the user would look while waiting (the text screen, the terminal) and
// never in the output or the log; null takes it away again.
void platform_show_progress(const char *line);

// Whether the tracer may build its spatial index (a switch for comparing
// with the plain list walk, and a fallback).
bool platform_spatial_index_enabled();

#if defined(LUMO16_TARGET_DOS)
#include "platform/dos/video_pointer.h"
constexpr bool PLATFORM_HAS_THREADS = false;  // and code for threads is left out
#elif defined(LUMO16_TARGET_WEB)
#include "platform/vga/video_pointer.h"  // the emulated adapter's memory
constexpr bool PLATFORM_HAS_THREADS = false;  // the page needs no cross-origin isolation
#else
#include "platform/vga/video_pointer.h"  // the emulated adapter's memory
constexpr bool PLATFORM_HAS_THREADS = true;
#endif

// Byte 0 of VGA memory, segment 0xA000.
extern const VideoPointer video_memory;

// `count` bytes of video memory from dest on set to `value`, as that many
// stores through dest would set them.
void video_fill(VideoPointer dest, uint8_t value, uint32_t count);
