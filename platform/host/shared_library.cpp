// SPDX-License-Identifier: MIT
#include "platform/host/shared_library.h"

#include <dlfcn.h>

// Resolves the names in order and stops at the first one missing, when `addresses` may be partly
// filled. On success the handle is deliberately left open, which keeps the addresses valid.
bool open_shared_library(const char *library, const char *const names[], int count, void *addresses[],
                         std::string *error)
{
    void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = std::string("cannot load ") + library + ": " + dlerror();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        addresses[i] = dlsym(handle, names[i]);
        if (!addresses[i]) {
            *error = std::string(library) + " lacks " + names[i];
            dlclose(handle);
            return false;
        }
    }
    return true;
}
