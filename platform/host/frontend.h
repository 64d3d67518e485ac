// SPDX-License-Identifier: MIT
// A front end shows the emulated adapter's picture and is a source of keys.
// It is only asked to act when the program polls or waits for a key.
#pragma once

#include <stdint.h>

#include <deque>
#include <memory>
#include <string>

class Frontend {
public:
    virtual ~Frontend() = default;
    // Shows the current scan-out.
    virtual void present() = 0;
    // Appends keys the person has typed, without waiting.
    virtual void poll_keys(std::deque<uint8_t> *keys) = 0;
    // Waits until at least one key is appended; false when there is no
    // keyboard to wait for.
    virtual bool wait_keys(std::deque<uint8_t> *keys) = 0;
    // A line of progress before the first picture (null: it goes), for a
    // front end with somewhere to show it.
    virtual void show_progress(const char *) {}
};

std::unique_ptr<Frontend> make_headless_frontend();
// Null, with a message, when there is no terminal or no window to be had.
std::unique_ptr<Frontend> make_terminal_frontend(std::string *error);
std::unique_ptr<Frontend> make_window_frontend(std::string *error);
// The terminal front end on another terminal device than /dev/tty.
std::unique_ptr<Frontend> make_terminal_frontend_at(const char *path, std::string *error);

// The front end LUMO16_DISPLAY names (null: unset), or null with a message.
std::unique_ptr<Frontend> make_frontend(const char *name, std::string *error);
