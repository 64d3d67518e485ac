#pragma once

// Zeroed memory of `bytes` bytes, or the end of the run: a request that
// fails, or one for 0 or fewer bytes, reports "malloc failed: <reason>"
// on standard error and exits with status 1.
void *checked_alloc(long bytes);
