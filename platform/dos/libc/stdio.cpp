// SPDX-License-Identifier: MIT
// Buffered streams over DOS handles 0, 1, 2 and files opened for reading
// or writing. As in DOS's own C libraries, the standard streams and files
// opened without "b" are text: the byte 1Ah (Ctrl+Z) ends what is read,
// and each line feed written goes out as CR LF.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "platform/dos/console_hold.h"
#include "platform/dos/dos.h"

namespace {

// Small: seven of them share the 64 KiB segment with the program. At most
// six are open at once: the standard three, the log, the scene, and a
// harness's file for standard error (its marker file comes once the scene
// is closed).
const int BUFFER_SIZE = 256;
const int MAX_FILES = 7;
const char END_OF_TEXT = 0x1A;

}  // namespace

struct FILE {
    bool open;
    bool writing;
    bool text;
    uint16_t handle;
    int count;  // reading: bytes left at position; writing: bytes waiting
    int position;
    bool at_end;
    char buffer[BUFFER_SIZE];
};

static FILE files[MAX_FILES] = {
    {true, false, true, 0, 0, 0, false, {}},
    {true, true, true, 1, 0, 0, false, {}},
    {true, true, true, 2, 0, 0, false, {}},
};

FILE *stdin = &files[0];
FILE *stdout = &files[1];
FILE *stderr = &files[2];

// DOS error codes as the host's errno numbers.
static int dos_errno(uint16_t code)
{
    switch (code) {
    case 2:
    case 3: return ENOENT;
    case 4: return EMFILE;
    case 5: return EACCES;
    case 6: return EBADF;
    case 8: return ENOMEM;
    default: return EIO;
    }
}

FILE *fopen(const char *name, const char *mode)
{
    FILE *file = nullptr;
    for (int i = 3; i < MAX_FILES; ++i)
        if (!files[i].open)
            file = &files[i];
    if (!file) {
        errno = EMFILE;
        return nullptr;
    }
    // DOS names: at most 127 characters, in our own segment.
    static char dos_name[128];
    size_t length = strlen(name);
    if (length == 0 || length >= sizeof dos_name) {
        errno = ENOENT;
        return nullptr;
    }
    memcpy(dos_name, name, length + 1);
    bool writing = mode[0] == 'w';
    bool text = !strchr(mode, 'b');
    DosResult r = writing ? dos_create(dos_name) : dos_open(dos_name, 0);
    if (r.failed) {
        errno = dos_errno(r.value);
        return nullptr;
    }
    *file = {true, writing, text, r.value, 0, 0, false, {}};
    return file;
}

int fflush(FILE *file)
{
    if (!file->writing || file->count == 0)
        return 0;
    uint16_t count = (uint16_t)file->count;
    file->count = 0;
    if (console_hold_takes(file->handle, file->buffer, count))
        return 0;
    DosResult r = dos_write(file->handle, file->buffer, count);
    if (r.failed || r.value < count) {
        errno = r.failed ? dos_errno(r.value) : ENOSPC;  // DOS writes less to a full disk
        return EOF;
    }
    return 0;
}

int fclose(FILE *file)
{
    fflush(file);
    dos_close(file->handle);
    file->open = false;
    return 0;
}

// The next buffer's worth from DOS; false at the end.
static bool refill(FILE *file)
{
    if (file->at_end)
        return false;
    DosResult r = dos_read(file->handle, file->buffer, BUFFER_SIZE);
    if (r.failed || r.value == 0) {
        file->at_end = true;
        return false;
    }
    file->count = r.value;
    file->position = 0;
    return true;
}

// Inline in fgets even where the C library is compiled for size: a large
// scene is read a byte at a time.
__attribute__((always_inline)) static inline int next_byte(FILE *file)
{
    if (file->count == 0 && !refill(file))
        return EOF;
    --file->count;
    char c = file->buffer[file->position++];
    if (c == END_OF_TEXT && file->text) {
        file->at_end = true;
        file->count = 0;
        return EOF;
    }
    return (unsigned char)c;
}

int fgetc(FILE *file)
{
    return next_byte(file);
}

char *fgets(char *buffer, int size, FILE *file)
{
    int n = 0;
    while (n < size - 1) {
        int c = next_byte(file);
        if (c == EOF)
            break;
        buffer[n++] = (char)c;
        if (c == '\n')
            break;
    }
    if (n == 0)
        return nullptr;
    buffer[n] = '\0';
    return buffer;
}

static void put_byte(char c, FILE *file)
{
    file->buffer[file->count++] = c;
    if (file->count == BUFFER_SIZE)
        fflush(file);
}

int fputc(int c, FILE *file)
{
    if (c == '\n' && file->text)
        put_byte('\r', file);
    put_byte((char)c, file);
    return (unsigned char)c;
}

int fputs(const char *text, FILE *file)
{
    while (*text)
        fputc(*text++, file);
    // Messages are out (or held for the console) before the next step.
    if (file == stderr || file == stdout)
        fflush(file);
    return 0;
}

static void put_number(FILE *file, long value, unsigned base)
{
    char digits[12];
    int n = 0;
    unsigned long magnitude = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
    do {
        digits[n++] = "0123456789abcdef"[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    if (value < 0)
        fputc('-', file);
    while (n)
        fputc(digits[--n], file);
}

// The conversions the program uses: %d, %u, %x, %c, %s and %%.
int vfprintf(FILE *file, const char *format, va_list args)
{
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            fputc(*p, file);
            continue;
        }
        switch (*++p) {
        case 'd': put_number(file, va_arg(args, int), 10); break;
        case 'u': put_number(file, va_arg(args, unsigned), 10); break;
        case 'x': put_number(file, va_arg(args, unsigned), 16); break;
        case 'c': fputc(va_arg(args, int), file); break;
        case 's': {
            const char *s = va_arg(args, const char *);
            while (*s)
                fputc(*s++, file);
            break;
        }
        case '%': fputc('%', file); break;
        default: return -1;
        }
    }
    if (file == stderr || file == stdout)
        fflush(file);
    return 0;
}

int fprintf(FILE *file, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int r = vfprintf(file, format, args);
    va_end(args);
    return r;
}

int printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int r = vfprintf(stdout, format, args);
    va_end(args);
    return r;
}

void perror(const char *text)
{
    fprintf(stderr, "%s: %s\n", text, strerror(errno));
}
