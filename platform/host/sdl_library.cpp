// SPDX-License-Identifier: MIT
#include "platform/host/sdl_library.h"

#include "platform/host/shared_library.h"

// Fills one static table of SDL2 function pointers on the first successful call and hands out the
// same table later; a failure leaves `loaded` false, so another call tries again.
static const char SDL_LIBRARY_NAME[] = "libSDL2-2.0.so.0";

const SdlLibrary *load_sdl_library(std::string *error)
{
    static SdlLibrary sdl;
    static bool loaded = false;
    if (loaded)
        return &sdl;
#define LUMO16_SDL_NAME(name) #name,
    static const char *const NAMES[] = {LUMO16_SDL_FUNCTIONS(LUMO16_SDL_NAME)};
#undef LUMO16_SDL_NAME
    const int COUNT = (int)(sizeof NAMES / sizeof NAMES[0]);
    void *addresses[COUNT];
    if (!open_shared_library(SDL_LIBRARY_NAME, NAMES, COUNT, addresses, error))
        return nullptr;
    // NAMES and these assignments expand from one macro list, which keeps addresses and pointers
    // in step.
    int i = 0;
#define LUMO16_SDL_SET(name) sdl.name = reinterpret_cast<decltype(sdl.name)>(addresses[i++]);
    LUMO16_SDL_FUNCTIONS(LUMO16_SDL_SET)
#undef LUMO16_SDL_SET
    loaded = true;
    return &sdl;
}
