#include <string.h>

#include "platform/host/frontend.h"

std::unique_ptr<Frontend> make_frontend(const char *name, std::string *error)
{
    if (!name || strcmp(name, "none") == 0)
        return make_headless_frontend();
    *error = std::string("LUMO16_DISPLAY: unknown display \"") + name + "\" (this build offers: none)";
    return nullptr;
}
