#include "platform/host/sdl_library.h"

#include <dlfcn.h>

static const char SDL_LIBRARY_NAME[] = "libSDL2-2.0.so.0";

const SdlLibrary *load_sdl_library(std::string *error)
{
    static SdlLibrary sdl;
    static void *handle = nullptr;
    if (handle)
        return &sdl;
    handle = dlopen(SDL_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = std::string("cannot load ") + SDL_LIBRARY_NAME + ": " + dlerror();
        return nullptr;
    }
#define LUMO16_SDL_LOAD(name)                                              \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(handle, #name)); \
    if (!sdl.name) {                                                       \
        *error = std::string(SDL_LIBRARY_NAME) + " lacks " #name;          \
        dlclose(handle);                                                   \
        handle = nullptr;                                                  \
        return nullptr;                                                    \
    }
    LUMO16_SDL_FUNCTIONS(LUMO16_SDL_LOAD)
#undef LUMO16_SDL_LOAD
    return &sdl;
}
