// SPDX-License-Identifier: MIT
#include <errno.h>
#include <stdint.h>
#include <string.h>

// Each byte passes through a register the optimiser cannot see into, so
// that no loop becomes a movsb or stosb with 16-bit addresses.
static inline unsigned char opaque(unsigned char c)
{
    // The empty asm claims to read and rewrite c, so the compiler also can't turn the loop in
    // memcpy or memset into a call to itself.
    asm("" : "+q"(c));
    return c;
}

// Four bytes at a time, as the byte loop's are: the index's build copies
// its spheres' lanes and items (16 and 32 bytes) many times over.
typedef uint32_t __attribute__((may_alias)) Word;

static inline Word opaque_word(Word w)
{
    asm("" : "+r"(w));
    return w;
}

extern "C" void *memcpy(void *to, const void *from, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    const unsigned char *s = (const unsigned char *)from;
    size_t i = 0;
    for (; n - i >= sizeof(Word); i += sizeof(Word))
        *(Word *)(d + i) = opaque_word(*(const Word *)(s + i));
    for (; i < n; ++i)
        d[i] = opaque(s[i]);
    return to;
}

extern "C" void *memmove(void *to, const void *from, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    const unsigned char *s = (const unsigned char *)from;
    // The direction keeps overlapping source bytes from being overwritten before they are read:
    // with `to` one past `from` and n = 3, the order is 2, 1, 0.
    if (d < s) {
        for (size_t i = 0; i < n; ++i)
            d[i] = opaque(s[i]);
    } else {
        while (n--)
            d[n] = opaque(s[n]);
    }
    return to;
}

extern "C" void *memset(void *to, int c, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    for (size_t i = 0; i < n; ++i)
        d[i] = opaque((unsigned char)c);
    return to;
}

extern "C" int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = (const unsigned char *)a;
    const unsigned char *y = (const unsigned char *)b;
    // Bytes compare as unsigned, so 0x80 ranks above 0x7F; n = 0 counts as equal.
    for (; n; --n, ++x, ++y)
        if (*x != *y)
            return *x - *y;
    return 0;
}

size_t strlen(const char *s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

int strcmp(const char *a, const char *b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return (unsigned char)*a - (unsigned char)*b;
}

int strncmp(const char *a, const char *b, size_t n)
{
    for (; n; --n, ++a, ++b) {
        // Stopping at a shared terminator keeps the loop from reading past both strings when n is
        // larger.
        if (*a != *b || !*a)
            return (unsigned char)*a - (unsigned char)*b;
    }
    return 0;
}

char *strchr(const char *s, int c)
{
    for (;; ++s) {
        // Testing for a match before the end lets a search for 0 find the terminator itself.
        if (*s == (char)c)
            return (char *)s;
        if (!*s)
            return nullptr;
    }
}

int errno;

// The texts of the host's C library for the numbers DOS failures map to.
char *strerror(int error)
{
    switch (error) {
    case 0: return (char *)"Success";
    case ENOENT: return (char *)"No such file or directory";
    case EIO: return (char *)"Input/output error";
    case EBADF: return (char *)"Bad file descriptor";
    case ENOMEM: return (char *)"Cannot allocate memory";
    case EACCES: return (char *)"Permission denied";
    case EISDIR: return (char *)"Is a directory";
    case EINVAL: return (char *)"Invalid argument";
    case EMFILE: return (char *)"Too many open files";
    case ENOSPC: return (char *)"No space left on device";
    default: return (char *)"Unknown error";
    }
}
