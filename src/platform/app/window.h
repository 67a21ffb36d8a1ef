#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0 where that is all
// there is), sharp on high-density screens: the engine's screen size is the drawable size in
// pixels, not the window's size in points.
//
// On a machine with no display SDL's offscreen driver gives the same GL without a window, so
// screenshots and pixel tests run anywhere Mesa does.
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/gl_program.h"

struct SDL_Window;

namespace platform {

struct WindowOptions {
    int width = 540;  // [Units: points] portrait by default
    int height = 960;
    const char* title = "stairrun";
    bool hidden = false;
    bool vsync = true;
};

class Window {
public:
    // Null with a message naming what failed (no video, no GL context).
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether there is a display to open windows on (X11 or Wayland).
    static bool DisplayAvailable();
    // Whether the window will be offscreen: SDL's offscreen (or dummy) driver is chosen, or
    // there is no display and no driver chosen, and this picks the offscreen one.
    static bool UseOffscreenWithoutDisplay();

    // The picture's size in pixels (larger than the window's on a high-density screen).
    Vector2 drawableSize() const;
    // The window's size in the units mouse and touch events use.
    Vector2 windowSize() const;
    GlslDialect dialect() const { return dialect_; }
    // Samples per pixel of the window's picture, as the driver gave it (0: one, not multisampled).
    int multisamples() const { return samples_; }
    SDL_Window* sdl() const { return window_; }
    void Swap();

private:
    Window() = default;
    bool TryContext(const WindowOptions& options, unsigned flags, bool es, int samples);
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GlslDialect dialect_ = GlslDialect::Desktop330;
    int samples_ = 0;
};

}  // namespace platform
