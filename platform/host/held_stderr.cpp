// SPDX-License-Identifier: MIT
#include "platform/host/held_stderr.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// Swaps descriptor 2 for a memory file during a hold, then restores it and copies out the bytes. A
// real_fd of 0 or more marks a hold in progress, so a second hold, or a release without one, does
// nothing.
static const char HOLD_NAME[] = "lumo16-stderr";

// Plain descriptors, for the signal handlers.
static int held_fd = -1;  // the file that stands in for standard error
static int real_fd = -1;  // standard error as it was

void hold_stderr()
{
    if (real_fd >= 0 || !isatty(STDERR_FILENO))
        return;
    if (held_fd < 0)
        held_fd = memfd_create(HOLD_NAME, MFD_CLOEXEC);
    // The file is reused from hold to hold, and dup2 shares its offset with standard error, so
    // both length and offset must return to zero.
    if (held_fd < 0 || ftruncate(held_fd, 0) != 0 || lseek(held_fd, 0, SEEK_SET) != 0)
        return;
    real_fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (real_fd >= 0 && dup2(held_fd, STDERR_FILENO) < 0) {
        close(real_fd);
        real_fd = -1;
    }
}

static void write_all(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, (size_t)size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= n;
    }
}

void release_stderr()
{
    if (real_fd < 0)
        return;
    int saved_errno = errno;
    // Restored before the copy, which writes to STDERR_FILENO and would otherwise land in the held
    // file.
    dup2(real_fd, STDERR_FILENO);
    close(real_fd);
    real_fd = -1;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        ssize_t n = pread(held_fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        write_all(STDERR_FILENO, buffer, n);
        offset += n;
    }
    errno = saved_errno;
}
