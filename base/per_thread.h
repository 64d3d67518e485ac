// SPDX-License-Identifier: MIT
// Values each thread keeps a copy of its own. DOS runs one thread, and its
// runtime has no thread storage.
#pragma once

#if defined(LUMO16_TARGET_DOS)
#define PER_THREAD
#else
#define PER_THREAD thread_local
#endif
