// SPDX-License-Identifier: MIT
#pragma once

#include <stddef.h>

extern "C" {
// These four have C linkage because the compiler itself may emit calls to them.
void *memcpy(void *to, const void *from, size_t n);
// The regions may overlap; the copy direction follows their order.
void *memmove(void *to, const void *from, size_t n);
void *memset(void *to, int c, size_t n);
int memcmp(const void *a, const void *b, size_t n);
}
size_t strlen(const char *s);
int strcmp(const char *a, const char *b);
int strncmp(const char *a, const char *b, size_t n);
char *strchr(const char *s, int c);
char *strerror(int error);
