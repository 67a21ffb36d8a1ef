/*
 * Opens a window together with its OpenGL context and owns both until destruction. Opening starts
 * SDL video, then tries a desktop context and, if that fails, an ES one, with a new window for
 * each try. The first that works is made current and its shader dialect remembered. Every SDL call
 * goes through the table that OpenSdl fills, so nothing here may use Sdl() before StartVideo has
 * succeeded.
 */
#include "platform/app/window.h"

#include <cstdlib>
#include <cstring>

#include "platform/app/sdl_library.h"

namespace platform {
namespace {

// A variable that is set but empty counts as unset.
bool HasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL's video subsystem is shared by every window of the process; it stays up once started.
bool StartVideo(std::string& error) {
    const SdlLibrary* sdl = OpenSdl(error);
    if (!sdl) return false;
    if (sdl->WasInit(SDL_INIT_VIDEO)) return true;
    // The hint has to be set before the video subsystem starts, because SDL reads it during that
    // start.
    sdl->SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + sdl->GetError();
        return false;
    }
    return true;
}

// The window's own picture has one sample a pixel: the renderer smooths edges in a framebuffer
// of its own (gl_antialias.h), which works on drivers that grant a multisampled window without
// smoothing it (Mesa's software one), and resolves into the window.
constexpr int kMultisamples = 0;

// Must run before the window is created: SDL picks the window's pixel format from these
// attributes. The reset clears what an earlier attempt asked for, so the ES try does not inherit
// desktop settings.
void AskFor(bool es, int samples) {
    const SdlLibrary& sdl = Sdl();
    sdl.GL_ResetAttributes();
    sdl.GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    sdl.GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl.GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    sdl.GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sdl.GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl.GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    sdl.GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    sdl.GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    sdl.GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    sdl.GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

bool IsOffscreenDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

}  // namespace

bool Window::DisplayAvailable() { return HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY"); }

// Call this before the first window opens, since SDL reads the variable when video starts. With no
// display and SDL_VIDEODRIVER=x11 it returns false and leaves that choice alone; with neither set
// it writes "offscreen", and later calls return true at the first check.
bool Window::UseOffscreenWithoutDisplay() {
    if (IsOffscreenDriver(std::getenv("SDL_VIDEODRIVER"))) return true;
    if (DisplayAvailable() || HasEnv("SDL_VIDEODRIVER")) return false;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return true;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (!StartVideo(error)) return nullptr;
    std::unique_ptr<Window> window(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    for (const bool es : {false, true}) {
        if (window->TryContext(options, flags, es, kMultisamples)) break;
    }
    // The SDL error reported is from the last attempt, the ES one. Both handles are null here, so
    // the destructor has nothing to release.
    if (!window->context_) {
        error = std::string("cannot open a window with OpenGL 3.3 or OpenGL ES 3.0 (video driver ") +
                (Sdl().GetCurrentVideoDriver() ? Sdl().GetCurrentVideoDriver() : "none") + "): " + Sdl().GetError();
        return nullptr;
    }
    Sdl().GL_MakeCurrent(window->window_, window->context_);
    // The swap interval applies to the current context, so this has to follow GL_MakeCurrent.
    Sdl().GL_SetSwapInterval(options.vsync ? 1 : 0);
    return window;
}

// On failure both handles are null again, ready for the next try. If the sample query fails,
// samples_ stays 0.
bool Window::TryContext(const WindowOptions& options, unsigned flags, bool es, int samples) {
    AskFor(es, samples);
    window_ = Sdl().CreateWindow(options.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) return false;
    context_ = Sdl().GL_CreateContext(window_);
    if (context_) {
        dialect_ = es ? GlslDialect::Es300 : GlslDialect::Desktop330;
        int got = 0;
        if (Sdl().GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got) == 0) samples_ = got;
        return true;
    }
    Sdl().DestroyWindow(window_);
    window_ = nullptr;
    return false;
}

// The context goes first, while the window it was made for still exists.
Window::~Window() {
    if (context_) Sdl().GL_DeleteContext(context_);
    if (window_) Sdl().DestroyWindow(window_);
}

// On a display scaled by two, a window of 540 by 960 points gives 1080 by 1920 here.
Vector2 Window::drawableSize() const {
    int w = 0, h = 0;
    Sdl().GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vector2 Window::windowSize() const {
    int w = 0, h = 0;
    Sdl().GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// The back buffer's contents are undefined after a swap, so pixels must be read before it.
void Window::Swap() { Sdl().GL_SwapWindow(window_); }

}  // namespace platform
