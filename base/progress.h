// SPDX-License-Identifier: MIT
// How far a long step before the picture has come (reading a large scene,
// indexing it), for the target to show where it can: DOS's text screen,
// the terminal. Nothing of it reaches standard output, standard error or
// the log.
#pragma once

#include <stdint.h>

// Shows a line of progress; null when the step is over and the line
// should go.
typedef void (*ProgressShower)(const char *line);

void progress_show_with(ProgressShower shower);

// `done` items of `step` so far, of `total` (0: not known). Shown only
// when the line would change enough to be worth the time.
void progress_report(const char *step, int32_t done, int32_t total);

// The step is over: the line goes.
void progress_end();
