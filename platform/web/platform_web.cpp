// SPDX-License-Identifier: MIT
// The seam in a web page: ports and the BIOS go to the emulated adapter
// (adapter_seam.cpp), as on Linux; the console is the page's (console_web.cpp).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/platform.h"
#include "platform/vga/adapter.h"
#include "platform/web/console_web.h"

// The page gives every run fresh standard streams.
void platform_open_standard_streams() {}

// The page sets the same variables a shell would: LUMO16_KEYS and
// LUMO16_INDEX.
int platform_start()
{
    vga_power_on();
    const char *index = getenv("LUMO16_INDEX");
    if (index && strcmp(index, "on") != 0 && strcmp(index, "off") != 0) {
        fprintf(stderr, "lumo16: LUMO16_INDEX must be on or off, not \"%s\"\n", index);
        return -1;
    }
    std::string error;
    if (!web_console_configure(getenv("LUMO16_KEYS"), &error)) {
        fprintf(stderr, "lumo16: %s\n", error.c_str());
        return -1;
    }
    return 0;
}

// The module's memory is the page's: nothing to ready.
void platform_ready_heap_for(FILE *) {}

// The page tells what the program is doing itself.
void platform_show_progress(const char *) {}

bool platform_spatial_index_enabled()
{
    const char *setting = getenv("LUMO16_INDEX");
    return !setting || strcmp(setting, "off") != 0;
}

// One thread: a page with workers would need cross-origin isolation.
int16_t platform_thread_count()
{
    return 1;
}

void platform_start_workers(void (*)(void *, int16_t), void *) {}

void platform_join_workers() {}
