// SPDX-License-Identifier: MIT
#pragma once

#include <stddef.h>

// Declares the heap, the number readers and the exit that releases memory.
void *malloc(size_t size);
void *calloc(size_t count, size_t size);
void free(void *block);
double atof(const char *text);
int atoi(const char *text);
[[noreturn]] void exit(int status);
