// SPDX-License-Identifier: MIT
// The part of <stdio.h> that lumo16 uses, over DOS file handles.
#pragma once

#include <stdarg.h>
#include <stddef.h>

// Declares streams that callers hold only by pointer, as FILE is incomplete here.
struct FILE;
typedef struct FILE FILE;

extern FILE *stdin;
extern FILE *stdout;
// A plain variable, so start-up can point it at another open file.
extern FILE *stderr;

#define EOF (-1)

FILE *fopen(const char *name, const char *mode);
int fclose(FILE *file);
char *fgets(char *buffer, int size, FILE *file);
int fgetc(FILE *file);
int fputs(const char *text, FILE *file);
int fputc(int c, FILE *file);
int fflush(FILE *file);
int fprintf(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Returns 0 on success, not a character count, and -1 at an unknown conversion.
int vfprintf(FILE *file, const char *format, va_list args);
int printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void perror(const char *text);
