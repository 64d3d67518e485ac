// SPDX-License-Identifier: MIT
#include "platform/host/signals.h"

#include <signal.h>

// Reads the current disposition through a null new action before deciding whether to install.
void catch_unless_ignored(int sig, void (*handler)(int))
{
    struct sigaction found;
    if (sigaction(sig, nullptr, &found) == 0 && found.sa_handler == SIG_IGN)
        return;
    signal(sig, handler);
}
