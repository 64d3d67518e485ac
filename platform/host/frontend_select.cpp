// SPDX-License-Identifier: MIT
// Which front end a run gets, from LUMO16_DISPLAY.
#include <stdlib.h>
#include <string.h>

#include "platform/host/frontend.h"

#if LUMO16_HAVE_SDL2
static const char OFFERED[] = "window, terminal, none";
#else
static const char OFFERED[] = "terminal, none";

// Defined in this build too, because best_frontend and make_frontend both name it whatever
// LUMO16_HAVE_SDL2 is.
std::unique_ptr<Frontend> make_window_frontend(std::string *error)
{
    *error = "LUMO16_DISPLAY=window: this build has no window (it was built without SDL2)";
    return nullptr;
}
#endif

// A variable set to an empty string counts as unset.
static bool display_present()
{
    const char *x11 = getenv("DISPLAY");
    const char *wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Unset: a window where there is a display, else the terminal, else nothing.
static std::unique_ptr<Frontend> best_frontend()
{
    // Why an attempt failed is dropped, since another front end follows; the caller's error string
    // stays untouched on this path.
    std::string ignored;
    std::unique_ptr<Frontend> frontend;
    if (LUMO16_HAVE_SDL2 && display_present())
        frontend = make_window_frontend(&ignored);
    if (!frontend)
        frontend = make_terminal_frontend(&ignored);
    // The move is required: the conditional would otherwise copy the unique_ptr, which does not
    // compile.
    return frontend ? std::move(frontend) : make_headless_frontend();
}

std::unique_ptr<Frontend> make_frontend(const char *name, std::string *error)
{
    // Must come before the comparisons, as strcmp may not be given null.
    if (!name)
        return best_frontend();
    if (strcmp(name, "none") == 0)
        return make_headless_frontend();
    // A front end asked for by name has no fallback: its null and message go straight to the
    // caller.
    if (strcmp(name, "terminal") == 0)
        return make_terminal_frontend(error);
    if (strcmp(name, "window") == 0)
        return make_window_frontend(error);
    *error = std::string("LUMO16_DISPLAY: unknown display \"") + name + "\" (this build offers: " + OFFERED + ")";
    return nullptr;
}
