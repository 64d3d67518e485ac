#include "platform/host/png_library.h"

#include <dlfcn.h>

static const char PNG_LIBRARY_NAME[] = "libpng16.so.16";

const PngLibrary *load_png_library(std::string *error)
{
    static PngLibrary png;
    static void *handle = nullptr;
    if (handle)
        return &png;
    handle = dlopen(PNG_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = std::string("cannot load ") + PNG_LIBRARY_NAME + ": " + dlerror();
        return nullptr;
    }
#define LUMO16_PNG_LOAD(name)                                              \
    png.name = reinterpret_cast<decltype(png.name)>(dlsym(handle, #name)); \
    if (!png.name) {                                                       \
        *error = std::string(PNG_LIBRARY_NAME) + " lacks " #name;          \
        dlclose(handle);                                                   \
        handle = nullptr;                                                  \
        return nullptr;                                                    \
    }
    LUMO16_PNG_FUNCTIONS(LUMO16_PNG_LOAD)
#undef LUMO16_PNG_LOAD
    return &png;
}
