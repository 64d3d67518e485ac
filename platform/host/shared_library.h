// SPDX-License-Identifier: MIT
// A shared library opened when it is first wanted, not when the program
// starts.
#pragma once

#include <string>

// Opens `library` and finds the functions named in `names`, their addresses
// in `addresses`, in the same order. Returns false with a message, the
// library closed again, when it or one of them is missing.
bool open_shared_library(const char *library, const char *const names[], int count, void *addresses[],
                         std::string *error);
