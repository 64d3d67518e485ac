// SPDX-License-Identifier: MIT
#pragma once

// The whole run, from the first log line to the exit status.
int run_program(int argc, char **argv);
