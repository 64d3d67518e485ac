// SPDX-License-Identifier: MIT
// While the terminal shows the picture, what the program writes to standard
// error (the log, when logfile.log cannot be opened) is kept aside, to be
// written in order after the terminal is given back.
#pragma once

// Only when standard error is a terminal; elsewhere it is written at once.
void hold_stderr();
// Writes what was kept to the real standard error and puts it back.
// Async-signal-safe: the signal handlers call it.
void release_stderr();
