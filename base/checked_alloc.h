// SPDX-License-Identifier: MIT
#pragma once

// Zeroed memory of `bytes` bytes, or the end of the run: a request that
// fails, or one for 0 or fewer bytes, reports "malloc failed: <reason>"
// on standard error and exits with status 1.
void *checked_alloc(long bytes);
// The same, not cleared, for a block whose owner writes each part before
// reading it: clearing a large scene's megabytes of index costs its start
// more than the writes that follow.
void *checked_alloc_uncleared(long bytes);
