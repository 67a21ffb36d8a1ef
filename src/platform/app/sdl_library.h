#pragma once
// SDL2, opened the first time a window is asked for instead of by the program loader. SDL
// brings some twenty libraries of its own (X11, Wayland, PulseAudio, ALSA, libdecor...); a
// headless run, which never opens a window, no longer maps and relocates them at every start.
//
// The window code calls SDL through this table only, so nothing in the program links SDL's
// symbols directly.
#include <string>

#include <SDL2/SDL.h>

namespace platform {

struct SdlLibrary {
    decltype(&::SDL_WasInit) WasInit = nullptr;
    decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&::SDL_SetHint) SetHint = nullptr;
    decltype(&::SDL_GetError) GetError = nullptr;
    decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
    decltype(&::SDL_CreateWindow) CreateWindow = nullptr;
    decltype(&::SDL_DestroyWindow) DestroyWindow = nullptr;
    decltype(&::SDL_GetWindowSize) GetWindowSize = nullptr;
    decltype(&::SDL_PollEvent) PollEvent = nullptr;
    decltype(&::SDL_GL_ResetAttributes) GL_ResetAttributes = nullptr;
    decltype(&::SDL_GL_SetAttribute) GL_SetAttribute = nullptr;
    decltype(&::SDL_GL_GetAttribute) GL_GetAttribute = nullptr;
    decltype(&::SDL_GL_CreateContext) GL_CreateContext = nullptr;
    decltype(&::SDL_GL_DeleteContext) GL_DeleteContext = nullptr;
    decltype(&::SDL_GL_MakeCurrent) GL_MakeCurrent = nullptr;
    decltype(&::SDL_GL_SetSwapInterval) GL_SetSwapInterval = nullptr;
    decltype(&::SDL_GL_GetDrawableSize) GL_GetDrawableSize = nullptr;
    decltype(&::SDL_GL_SwapWindow) GL_SwapWindow = nullptr;
};

// The process's one SDL, opened on the first call and kept for the rest of the run. Null with
// a message naming the library or the function that is missing.
const SdlLibrary* OpenSdl(std::string& error);

// The table once OpenSdl has succeeded; for code that only runs with a window open.
const SdlLibrary& Sdl();

}  // namespace platform
