// SPDX-License-Identifier: MIT
#include "platform/host/png_library.h"

#include "platform/host/shared_library.h"

// Fills one static table of libpng function pointers on the first successful call and returns it
// from then on; after a failure `loaded` stays false, so the next call tries again.
static const char PNG_LIBRARY_NAME[] = "libpng16.so.16";

const PngLibrary *load_png_library(std::string *error)
{
    static PngLibrary png;
    static bool loaded = false;
    if (loaded)
        return &png;
#define LUMO16_PNG_NAME(name) #name,
    static const char *const NAMES[] = {LUMO16_PNG_FUNCTIONS(LUMO16_PNG_NAME)};
#undef LUMO16_PNG_NAME
    const int COUNT = (int)(sizeof NAMES / sizeof NAMES[0]);
    void *addresses[COUNT];
    if (!open_shared_library(PNG_LIBRARY_NAME, NAMES, COUNT, addresses, error))
        return nullptr;
    // One macro list orders both NAMES and these assignments, so each address meets its own
    // pointer.
    int i = 0;
#define LUMO16_PNG_SET(name) png.name = reinterpret_cast<decltype(png.name)>(addresses[i++]);
    LUMO16_PNG_FUNCTIONS(LUMO16_PNG_SET)
#undef LUMO16_PNG_SET
    loaded = true;
    return &png;
}
