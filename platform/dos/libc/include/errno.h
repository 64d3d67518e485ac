// SPDX-License-Identifier: MIT
#pragma once

extern int errno;

// The numbers of the host's C library, so that messages read the same.
#define ENOENT 2
#define EIO 5
#define EBADF 9
#define ENOMEM 12
#define EACCES 13
#define EISDIR 21
#define EINVAL 22
#define EMFILE 24
#define ENOSPC 28
