// SPDX-License-Identifier: MIT
// SDL2, loaded when a window is asked for rather than when the program
// starts: runs without a window start faster, and the program still runs
// where the library is missing.
#pragma once

#include <SDL.h>

#include <string>

#define LUMO16_SDL_FUNCTIONS(X) \
    X(SDL_CreateRenderer)       \
    X(SDL_CreateTexture)        \
    X(SDL_CreateWindow)         \
    X(SDL_DestroyRenderer)      \
    X(SDL_DestroyTexture)       \
    X(SDL_DestroyWindow)        \
    X(SDL_GetCurrentVideoDriver) \
    X(SDL_GetError)             \
    X(SDL_GetRendererOutputSize) \
    X(SDL_Init)                 \
    X(SDL_PushEvent)            \
    X(SDL_Quit)                 \
    X(SDL_RegisterEvents)       \
    X(SDL_RenderClear)          \
    X(SDL_RenderCopy)           \
    X(SDL_RenderPresent)        \
    X(SDL_SetHint)              \
    X(SDL_SetRenderDrawColor)   \
    X(SDL_ShowWindow)           \
    X(SDL_UpdateTexture)        \
    X(SDL_WaitEventTimeout)

struct SdlLibrary {
#define LUMO16_SDL_POINTER(name) decltype(&::name) name = nullptr;
    LUMO16_SDL_FUNCTIONS(LUMO16_SDL_POINTER)
#undef LUMO16_SDL_POINTER
};

// The library's functions, or null with a message.
const SdlLibrary *load_sdl_library(std::string *error);
