// SPDX-License-Identifier: MIT
// The seam on Linux: the console and its front ends, the settings, worker
// threads. Ports and the BIOS go to the emulated adapter (adapter_seam.cpp).
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/host/console.h"
#include "platform/host/workers.h"
#include "platform/platform.h"
#include "platform/vga/adapter.h"

// LUMO16_INDEX=off traces with the plain walk of the object list.
void platform_show_progress(const char *line)
{
    if (host_console.frontend)
        host_console.frontend->show_progress(line);
}

bool platform_spatial_index_enabled()
{
    const char *setting = getenv("LUMO16_INDEX");
    return !setting || strcmp(setting, "off") != 0;
}

void platform_open_standard_streams()
{
    // Lowest first: open() takes the lowest free descriptor, which is then
    // the closed one.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) != fd)
            return;
    }
}

int platform_start()
{
    vga_power_on();
    std::string error;
    host_console.frontend = make_frontend(getenv("LUMO16_DISPLAY"), &error);
    const char *index = getenv("LUMO16_INDEX");
    if (index && strcmp(index, "on") != 0 && strcmp(index, "off") != 0) {
        fprintf(stderr, "lumo16: LUMO16_INDEX must be on or off, not \"%s\"\n", index);
        return -1;
    }
    if (!host_console.frontend ||
        !console_configure(getenv("LUMO16_KEYS"), getenv("LUMO16_SCREENSHOT"), getenv("LUMO16_MARKER"), &error) ||
        !configure_threads(getenv("LUMO16_THREADS"), &error)) {
        fprintf(stderr, "lumo16: %s\n", error.c_str());
        return -1;
    }
    return 0;
}
