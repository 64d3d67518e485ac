// SPDX-License-Identifier: MIT
#include "platform/host/console.h"

#include <stdio.h>
#include <unistd.h>

#include "platform/host/screenshot.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "platform/vga/scanout.h"

HostConsole host_console;

// Whether files named `path` (a prefix or a whole name) can be made in the
// folder it names, so that a bad name stops the run before the screen does.
static bool folder_writable(const char *variable, const std::string &path, std::string *error)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (access(dir.c_str(), W_OK) != 0) {
        *error = std::string(variable) + ": cannot write into " + dir;
        return false;
    }
    return true;
}

static bool prefix_writable(const std::string &prefix, std::string *error)
{
    if (prefix.empty()) {
        *error = "LUMO16_SCREENSHOT: the prefix is empty";
        return false;
    }
    return folder_writable("LUMO16_SCREENSHOT", prefix, error);
}

bool console_configure(const char *key_script, const char *screenshot_prefix, const char *marker,
                       std::string *error)
{
    HostConsole &c = host_console;
    if (key_script && !load_key_script(key_script, &c.script, error))
        return false;
    if (screenshot_prefix) {
        if (!prefix_writable(screenshot_prefix, error))
            return false;
        c.screenshot_prefix = screenshot_prefix;
    }
    if (marker) {
        if (!*marker) {
            *error = "LUMO16_MARKER: the file name is empty";
            return false;
        }
        if (!folder_writable("LUMO16_MARKER", marker, error))
            return false;
        c.marker_path = marker;
    }
    return true;
}

// Tells a watching harness that the program now waits for a key.
static void write_marker()
{
    HostConsole &c = host_console;
    if (c.marker_path.empty())
        return;
    FILE *marker = fopen(c.marker_path.c_str(), "wb");
    if (!marker)
        return;
    fprintf(marker, "%d\n", ++c.blocks);
    fclose(marker);
}

static void take_screenshot()
{
    HostConsole &c = host_console;
    if (c.screenshot_prefix.empty())
        return;
    ScanoutPicture picture;
    vga_scanout(&picture);
    std::string path = c.screenshot_prefix + "-" + std::to_string(++c.screenshots) + ".png";
    std::string error;
    if (!write_png(path, picture, &error))
        fprintf(stderr, "lumo16: %s\n", error.c_str());
}

static Frontend &frontend()
{
    if (!host_console.frontend)
        host_console.frontend = make_headless_frontend();
    return *host_console.frontend;
}

bool console_key_waiting()
{
    HostConsole &c = host_console;
    type_timed_keys(c.script, ++c.polls, &c.waiting);
    frontend().present();
    frontend().poll_keys(&c.waiting);
    return !c.waiting.empty();
}

// The program waits for a key: what is on the screen now is what a person
// looks at before typing.
static void block_for_key()
{
    HostConsole &c = host_console;
    frontend().present();
    take_screenshot();
    write_marker();
    if (type_next_key(&c.script, &c.waiting))
        return;
    // With the script used up and no keyboard, Escape ends the run.
    if (!frontend().wait_keys(&c.waiting))
        c.waiting.push_back(KEY_CODE_ESCAPE);
}

uint8_t console_read_key()
{
    HostConsole &c = host_console;
    if (c.waiting.empty())
        block_for_key();
    uint8_t key = c.waiting.front();
    c.waiting.pop_front();
    return key;
}
