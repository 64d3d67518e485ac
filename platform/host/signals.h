// SPDX-License-Identifier: MIT
// Signal handlers of the front ends.
#pragma once

// Installs HANDLER for SIG, unless SIG was ignored when the program started:
// an ignored signal stays ignored.
void catch_unless_ignored(int sig, void (*handler)(int));
