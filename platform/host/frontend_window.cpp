// LUMO16_DISPLAY=window: the adapter's picture in an SDL2 window, 4:3 as on
// a VGA monitor, and the host keyboard as PC console codes.
#include <SDL.h>

#include <vector>

#include "platform/host/frontend.h"
#include "platform/host/screenshot.h"
#include "platform/host/sdl_keys.h"
#include "platform/host/sdl_library.h"
#include "platform/key_codes.h"
#include "platform/vga/scanout.h"

namespace {

const int INITIAL_WIDTH = 640;
const int INITIAL_HEIGHT = 480;
const int ASPECT_W = 4;
const int ASPECT_H = 3;
const Uint32 WAIT_SLICE_MS = 100;  // how often a wait looks at the window
const char F12_PREFIX[] = "lumo16";

class WindowFrontend : public Frontend {
public:
    bool open(std::string *error);
    ~WindowFrontend() override;
    void present() override;
    void poll_keys(std::deque<uint8_t> *keys) override;
    bool wait_keys(std::deque<uint8_t> *keys) override;

private:
    void handle(const SDL_Event &event, std::deque<uint8_t> *keys);
    void close_window();
    SDL_Rect letterbox() const;

    const SdlLibrary *sdl_ = nullptr;
    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    int texture_width_ = 0;
    int texture_height_ = 0;
    bool shown_ = false;
    bool closed_ = false;  // from then on every key read is Escape
    ScanoutPicture picture_;
    std::vector<uint8_t> codes_;
};

bool WindowFrontend::open(std::string *error)
{
    sdl_ = load_sdl_library(error);
    if (!sdl_) {
        *error = "LUMO16_DISPLAY=window: " + *error;
        return false;
    }
    if (sdl_->SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("LUMO16_DISPLAY=window: ") + sdl_->SDL_GetError();
        return false;
    }
    sdl_->SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    window_ = sdl_->SDL_CreateWindow("lumo16", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, INITIAL_WIDTH,
                               INITIAL_HEIGHT, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    renderer_ = window_ ? sdl_->SDL_CreateRenderer(window_, -1, 0) : nullptr;
    if (!renderer_) {
        *error = std::string("LUMO16_DISPLAY=window: ") + sdl_->SDL_GetError();
        return false;
    }
    return true;
}

WindowFrontend::~WindowFrontend()
{
    if (!sdl_)
        return;
    close_window();
    sdl_->SDL_Quit();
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

// The largest 4:3 rectangle in the window, centred.
SDL_Rect WindowFrontend::letterbox() const
{
    int w, h;
    sdl_->SDL_GetRendererOutputSize(renderer_, &w, &h);
    int fit_w = h * ASPECT_W / ASPECT_H <= w ? h * ASPECT_W / ASPECT_H : w;
    int fit_h = fit_w * ASPECT_H / ASPECT_W;
    return {(w - fit_w) / 2, (h - fit_h) / 2, fit_w, fit_h};
}

void WindowFrontend::present()
{
    if (closed_)
        return;
    // Shown only once there is a picture: a refused run never flashes a window.
    if (!shown_) {
        sdl_->SDL_ShowWindow(window_);
        shown_ = true;
    }
    vga_scanout(&picture_);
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
    sdl_->SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl_->SDL_RenderClear(renderer_);
    SDL_Rect dest = letterbox();
    sdl_->SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    sdl_->SDL_RenderPresent(renderer_);
}

void WindowFrontend::handle(const SDL_Event &event, std::deque<uint8_t> *keys)
{
    switch (event.type) {
    case SDL_QUIT:
        closed_ = true;
        close_window();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            closed_ = true;
            close_window();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            present();
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F12) {  // ours: never passed to the program
            save_picture_as_next(F12_PREFIX);
            break;
        }
        codes_.clear();
        sdl_key_codes(event.key.keysym.sym, event.key.keysym.mod, &codes_);
        keys->insert(keys->end(), codes_.begin(), codes_.end());
        break;
    default:
        break;
    }
}

void WindowFrontend::poll_keys(std::deque<uint8_t> *keys)
{
    SDL_Event event;
    while (!closed_ && sdl_->SDL_PollEvent(&event))
        handle(event, keys);
    if (closed_)
        keys->push_back(KEY_CODE_ESCAPE);
}

bool WindowFrontend::wait_keys(std::deque<uint8_t> *keys)
{
    while (keys->empty() && !closed_) {
        SDL_Event event;
        if (sdl_->SDL_WaitEventTimeout(&event, WAIT_SLICE_MS))
            handle(event, keys);
    }
    if (closed_)
        keys->push_back(KEY_CODE_ESCAPE);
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
