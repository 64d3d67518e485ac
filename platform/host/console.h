// SPDX-License-Identifier: MIT
// The host console: a queue of waiting key codes fed by the key script and
// the front end, and the screenshots taken whenever the program blocks.
#pragma once

#include <stdint.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/frontend.h"
#include "platform/console/key_script.h"

struct HostConsole {
    std::unique_ptr<Frontend> frontend;
    std::deque<uint8_t> waiting;
    KeyScript script;  // LUMO16_KEYS
    long polls = 0;
    std::string screenshot_prefix;  // empty: no screenshots
    int screenshots = 0;
    std::string marker_path;  // empty: no marker file
    int blocks = 0;
};

extern HostConsole host_console;

// Sets the console up from the key script, the screenshot prefix and the
// marker file (written each time the program waits for a key); false with
// a message on a bad value.
bool console_configure(const char *key_script, const char *screenshot_prefix, const char *marker,
                       std::string *error);
