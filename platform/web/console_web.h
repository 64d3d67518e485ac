// SPDX-License-Identifier: MIT
// The console of the web page: keys from the page and from LUMO16_KEYS, the
// picture drawn into the page's canvas whenever the program polls or waits.
#pragma once

#include <string>

// Takes the key script; false with a message on a bad one.
bool web_console_configure(const char *key_script, std::string *error);
