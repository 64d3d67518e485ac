// SPDX-License-Identifier: MIT
// LUMO16_DISPLAY=window: the adapter's picture in an SDL2 window, 4:3 as on
// a VGA monitor, and the host keyboard as PC console codes.
//
// The window lives on a thread of its own, so that it is moved, redrawn and
// closed while a long render runs. The program's thread still decides what
// is shown (it scans the adapter out at each present) and when a key or a
// close counts (at its next poll), so the program behaves as without it.
#include <SDL.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/frontend.h"
#include "platform/host/screenshot.h"
#include "platform/host/sdl_keys.h"
#include "platform/host/sdl_library.h"
#include "platform/host/signals.h"
#include "platform/key_codes.h"
#include "platform/vga/scanout.h"

namespace {

const int INITIAL_WIDTH = 640;
const int INITIAL_HEIGHT = 480;
const int ASPECT_W = 4;
const int ASPECT_H = 3;
const Uint32 SIGNAL_SLICE_MS = 50;  // how often the window thread looks for a signal
const char F12_PREFIX[] = "lumo16";
// SDL's video drivers that show nothing to anybody.
const char *const INVISIBLE_DRIVERS[] = {"offscreen", "dummy", "evdev"};
const int CLOSING_SIGNALS[] = {SIGINT, SIGTERM};

volatile sig_atomic_t closing_signal = 0;

void on_closing_signal(int sig)
{
    closing_signal = sig;
}

bool set(const char *variable)
{
    const char *value = getenv(variable);
    return value && *value;
}

bool invisible(const char *driver)
{
    for (const char *name : INVISIBLE_DRIVERS) {
        if (driver && strcmp(driver, name) == 0)
            return true;
    }
    return !driver;
}

// What the two threads share, under `lock`.
struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    bool opened = false;     // the window thread has finished opening
    std::string error;       // why it could not
    ScanoutPicture picture;  // the last one presented
    bool picture_new = false;
    std::deque<uint8_t> keys;
    int saves_wanted = 0;    // F12 presses not yet served
    bool closed = false;     // from then on every key read is Escape
    bool ending = false;     // the program is done with the window
};

class WindowFrontend : public Frontend {
public:
    bool open(std::string *error);
    ~WindowFrontend() override;
    void present() override;
    void poll_keys(std::deque<uint8_t> *keys) override;
    bool wait_keys(std::deque<uint8_t> *keys) override;

private:
    // On the window thread.
    void run();
    std::string open_window();
    void handle(const SDL_Event &event);
    void take_picture();
    void draw();
    void close_window();
    void end_by_signal(int sig);
    SDL_Rect letterbox() const;
    // On the program's thread, with the lock held.
    void take_keys(std::unique_lock<std::mutex> &held, std::deque<uint8_t> *keys);
    void wake();

    Shared shared_;
    std::thread thread_;
    Uint32 wake_event_ = 0;
    ScanoutPicture scanned_;  // the program's thread's own

    const SdlLibrary *sdl_ = nullptr;
    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    int texture_width_ = 0;
    int texture_height_ = 0;
    bool shown_ = false;
    ScanoutPicture picture_;  // the window thread's copy
    std::vector<uint8_t> codes_;
};

bool WindowFrontend::open(std::string *error)
{
    sdl_ = load_sdl_library(error);
    if (!sdl_) {
        *error = "LUMO16_DISPLAY=window: " + *error;
        return false;
    }
    thread_ = std::thread([this] { run(); });
    std::unique_lock<std::mutex> held(shared_.lock);
    shared_.changed.wait(held, [this] { return shared_.opened; });
    if (shared_.error.empty())
        return true;
    *error = "LUMO16_DISPLAY=window: " + shared_.error;
    held.unlock();
    thread_.join();
    sdl_ = nullptr;
    return false;
}

// Everything SDL is done here, from SDL_Init to SDL_Quit.
void WindowFrontend::run()
{
    std::string error = open_window();
    {
        std::lock_guard<std::mutex> held(shared_.lock);
        shared_.opened = true;
        shared_.error = error;
    }
    shared_.changed.notify_all();
    if (!error.empty()) {
        sdl_->SDL_Quit();
        return;
    }
    for (;;) {
        SDL_Event event;
        if (sdl_->SDL_WaitEventTimeout(&event, SIGNAL_SLICE_MS))
            handle(event);
        if (closing_signal)
            end_by_signal(closing_signal);
        std::lock_guard<std::mutex> held(shared_.lock);
        if (shared_.ending)
            break;
    }
    close_window();
    sdl_->SDL_Quit();
}

// Empty, or why there is no window.
std::string WindowFrontend::open_window()
{
    // SIGINT and SIGTERM are ours: SDL would turn them into a quiet quit.
    sdl_->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Only the kind of display the environment names (SDL_VIDEODRIVER still
    // wins): trying the other one fails with messages of its own.
    if (set("DISPLAY") != set("WAYLAND_DISPLAY"))
        sdl_->SDL_SetHint(SDL_HINT_VIDEODRIVER, set("DISPLAY") ? "x11" : "wayland");
    if (sdl_->SDL_Init(SDL_INIT_VIDEO) != 0)
        return std::string("no display to show a window on (") + sdl_->SDL_GetError() + ")";
    // Without a display SDL falls back to drawing where nobody can see.
    const char *driver = sdl_->SDL_GetCurrentVideoDriver();
    if (invisible(driver))
        return std::string("no display to show a window on (SDL's video driver is \"") + (driver ? driver : "none") +
               "\")";
    wake_event_ = sdl_->SDL_RegisterEvents(1);
    sdl_->SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    window_ = sdl_->SDL_CreateWindow("lumo16", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, INITIAL_WIDTH,
                                     INITIAL_HEIGHT, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    renderer_ = window_ ? sdl_->SDL_CreateRenderer(window_, -1, 0) : nullptr;
    if (!renderer_ || wake_event_ == (Uint32)-1)
        return sdl_->SDL_GetError();
    for (int sig : CLOSING_SIGNALS)
        catch_unless_ignored(sig, on_closing_signal);
    return "";
}

WindowFrontend::~WindowFrontend()
{
    if (!sdl_)
        return;
    {
        std::lock_guard<std::mutex> held(shared_.lock);
        shared_.ending = true;
    }
    wake();
    thread_.join();
    // From here on a signal does what it would without the window.
    for (int sig : CLOSING_SIGNALS) {
        struct sigaction found;
        if (sigaction(sig, nullptr, &found) == 0 && found.sa_handler == on_closing_signal)
            signal(sig, SIG_DFL);
    }
    if (closing_signal)
        raise(closing_signal);  // came after the window thread last looked
}

void WindowFrontend::wake()
{
    SDL_Event event = {};
    event.type = wake_event_;
    sdl_->SDL_PushEvent(&event);
}

void WindowFrontend::close_window()
{
    if (texture_)
        sdl_->SDL_DestroyTexture(texture_);
    if (renderer_)
        sdl_->SDL_DestroyRenderer(renderer_);
    if (window_)
        sdl_->SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

// SIGINT or SIGTERM: the window goes, then the process ends by the signal,
// as it would have without the window.
void WindowFrontend::end_by_signal(int sig)
{
    close_window();
    sdl_->SDL_Quit();
    signal(sig, SIG_DFL);
    raise(sig);
}

// The largest 4:3 rectangle in the window, centred.
SDL_Rect WindowFrontend::letterbox() const
{
    int w, h;
    sdl_->SDL_GetRendererOutputSize(renderer_, &w, &h);
    int fit_w = h * ASPECT_W / ASPECT_H <= w ? h * ASPECT_W / ASPECT_H : w;
    int fit_h = fit_w * ASPECT_H / ASPECT_W;
    return {(w - fit_w) / 2, (h - fit_h) / 2, fit_w, fit_h};
}

void WindowFrontend::take_picture()
{
    {
        std::lock_guard<std::mutex> held(shared_.lock);
        if (!shared_.picture_new)
            return;
        shared_.picture_new = false;
        std::swap(picture_, shared_.picture);
    }
    // Shown only once there is a picture: a refused run never flashes a window.
    if (!shown_) {
        sdl_->SDL_ShowWindow(window_);
        shown_ = true;
    }
    if (picture_.width <= 0 || picture_.height <= 0)
        return;
    if (!texture_ || texture_width_ != picture_.width || texture_height_ != picture_.height) {
        if (texture_)
            sdl_->SDL_DestroyTexture(texture_);
        texture_ = sdl_->SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                           picture_.width, picture_.height);
        texture_width_ = picture_.width;
        texture_height_ = picture_.height;
    }
    sdl_->SDL_UpdateTexture(texture_, nullptr, picture_.rgb.data(), picture_.width * 3);
}

void WindowFrontend::draw()
{
    if (!window_ || !texture_)
        return;
    sdl_->SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl_->SDL_RenderClear(renderer_);
    SDL_Rect dest = letterbox();
    sdl_->SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    sdl_->SDL_RenderPresent(renderer_);
}

void WindowFrontend::handle(const SDL_Event &event)
{
    if (!window_)
        return;  // closed: only a signal or the end is waited for now
    bool closing = event.type == SDL_QUIT ||
                   (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    if (event.type == wake_event_) {
        take_picture();
        draw();
    } else if (closing) {
        close_window();
        std::lock_guard<std::mutex> held(shared_.lock);
        shared_.closed = true;
    } else if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        draw();
    } else if (event.type == SDL_KEYDOWN) {
        codes_.clear();
        bool f12 = event.key.keysym.sym == SDLK_F12;  // ours: never passed to the program
        if (!f12)
            sdl_key_codes(event.key.keysym.sym, event.key.keysym.mod, &codes_);
        std::lock_guard<std::mutex> held(shared_.lock);
        shared_.saves_wanted += f12 ? 1 : 0;
        shared_.keys.insert(shared_.keys.end(), codes_.begin(), codes_.end());
    } else {
        return;
    }
    shared_.changed.notify_all();
}

void WindowFrontend::present()
{
    vga_scanout(&scanned_);
    {
        std::lock_guard<std::mutex> held(shared_.lock);
        std::swap(scanned_, shared_.picture);
        shared_.picture_new = true;
    }
    wake();
}

// F12 saves what the adapter shows now, on this thread, which owns it.
void WindowFrontend::take_keys(std::unique_lock<std::mutex> &held, std::deque<uint8_t> *keys)
{
    while (shared_.saves_wanted > 0) {
        --shared_.saves_wanted;
        held.unlock();
        save_picture_as_next(F12_PREFIX);
        held.lock();
    }
    keys->insert(keys->end(), shared_.keys.begin(), shared_.keys.end());
    shared_.keys.clear();
    if (shared_.closed)
        keys->push_back(KEY_CODE_ESCAPE);
}

void WindowFrontend::poll_keys(std::deque<uint8_t> *keys)
{
    std::unique_lock<std::mutex> held(shared_.lock);
    take_keys(held, keys);
}

bool WindowFrontend::wait_keys(std::deque<uint8_t> *keys)
{
    std::unique_lock<std::mutex> held(shared_.lock);
    while (keys->empty()) {
        shared_.changed.wait(held, [this] {
            return !shared_.keys.empty() || shared_.saves_wanted > 0 || shared_.closed;
        });
        take_keys(held, keys);
    }
    return true;
}

}  // namespace

std::unique_ptr<Frontend> make_window_frontend(std::string *error)
{
    auto frontend = std::make_unique<WindowFrontend>();
    if (!frontend->open(error))
        return nullptr;
    return frontend;
}
