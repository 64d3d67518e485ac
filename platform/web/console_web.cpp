// SPDX-License-Identifier: MIT
#include "platform/web/console_web.h"

#include <emscripten.h>

#include <deque>
#include <vector>

#include "platform/console/key_script.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "platform/vga/cpu_writes.h"
#include "platform/vga/scanout.h"

// The program runs in a Web Worker; its side of the page (worker.js) is the
// object `lumo16Page` given to the module. Pictures, key waits and progress
// go to the page as messages; keys come back the same way and are read
// when the program gives the worker its turn.
// clang-format off
EM_JS(void, page_show, (const uint8_t *rgba, int width, int height), {
    Module.lumo16Page.show(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
});
EM_JS(int, page_take_key, (), { return Module.lumo16Page.takeKey(); });
EM_JS(void, page_polled, (int found_key), { Module.lumo16Page.polled(found_key); });
EM_JS(void, page_blocked, (), { Module.lumo16Page.blocked(); });
EM_JS(double, page_clock_ms, (), { return performance.now(); });
EM_ASYNC_JS(int, page_wait_key, (), { return await Module.lumo16Page.waitKey(); });
EM_ASYNC_JS(void, page_yield, (), { await Module.lumo16Page.yieldToPage(); });
// clang-format on

namespace {

// Work between two looks at the page's messages. The page draws on a
// thread of its own, so this only bounds how late a picture or a key is:
// about a frame of the display.
const double YIELD_EVERY_MS = 16.0;
// The page's display runs beside the program: between two polls (a whole
// pass at 320x200) the picture is sent whenever a display frame's time
// has passed, looked for every tenth of a row of stores.
const double FRAME_MS = 1000.0 / 60.0;
const uint32_t STORES_BETWEEN_LOOKS = 32;
const int NO_KEY = -1;

struct WebConsole {
    std::deque<uint8_t> waiting;
    KeyScript script;  // LUMO16_KEYS
    long polls = 0;
    double last_yield_ms = 0.0;
    double last_present_ms = 0.0;
    ScanoutPicture picture;
    std::vector<uint8_t> rgba;  // the picture as a canvas takes it
};

WebConsole web_console;

const uint8_t OPAQUE = 255;

void present()
{
    web_console.last_present_ms = page_clock_ms();
    vga_scanout(&web_console.picture);
    const ScanoutPicture &p = web_console.picture;
    if (p.width <= 0 || p.height <= 0)
        return;
    std::vector<uint8_t> &rgba = web_console.rgba;
    rgba.resize((size_t)p.width * p.height * 4);
    for (size_t i = 0, j = 0; i < p.rgb.size(); i += 3, j += 4) {
        rgba[j] = p.rgb[i];
        rgba[j + 1] = p.rgb[i + 1];
        rgba[j + 2] = p.rgb[i + 2];
        rgba[j + 3] = OPAQUE;
    }
    page_show(rgba.data(), p.width, p.height);
}

void present_when_a_frame_has_passed()
{
    if (page_clock_ms() - web_console.last_present_ms >= FRAME_MS)
        present();
}

void take_page_keys()
{
    for (int key = page_take_key(); key != NO_KEY; key = page_take_key())
        web_console.waiting.push_back((uint8_t)key);
}

}  // namespace

bool web_console_configure(const char *key_script, std::string *error)
{
    if (key_script && !load_key_script(key_script, &web_console.script, error))
        return false;
    web_console.last_yield_ms = page_clock_ms();
    vga_watch_stores(present_when_a_frame_has_passed, STORES_BETWEEN_LOOKS);
    return true;
}

bool console_key_waiting()
{
    WebConsole &c = web_console;
    type_timed_keys(c.script, ++c.polls, &c.waiting);
    if (page_clock_ms() - c.last_yield_ms >= YIELD_EVERY_MS) {
        present();
        page_yield();
        c.last_yield_ms = page_clock_ms();
    }
    take_page_keys();
    bool found = !c.waiting.empty();
    // A poll that finds nothing ends a block of the render: the page counts
    // them to tell which pass is being drawn.
    page_polled(found ? 1 : 0);
    return found;
}

uint8_t console_read_key()
{
    WebConsole &c = web_console;
    if (c.waiting.empty()) {
        // What is on the canvas now is what a person looks at before typing.
        present();
        page_blocked();
        if (!type_next_key(&c.script, &c.waiting)) {
            take_page_keys();
            if (c.waiting.empty())
                c.waiting.push_back((uint8_t)page_wait_key());
            c.last_yield_ms = page_clock_ms();
        }
    }
    uint8_t key = c.waiting.front();
    c.waiting.pop_front();
    return key;
}
