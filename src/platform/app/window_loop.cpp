#include "platform/app/window_loop.h"

#include <chrono>
#include <iostream>
#include <thread>

#include <SDL2/SDL.h>

#include "platform/app/frame_clock.h"
#include "platform/app/sdl_input.h"
#include "platform/app/window.h"
#include "platform/device/device.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_layout.h"

namespace platform {
namespace {

constexpr float kOffscreenFrameTime = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

class WindowLoop {
public:
    WindowLoop(Engine& engine, const WindowRun& run) : engine_(engine), run_(run) {}

    int Run() {
        if (!Open()) return 1;
        Clock::time_point last = Clock::now();
        for (int frame = 0; !quit_; ++frame) {
            const Clock::time_point start = Clock::now();
            Pump();
            if (quit_) break;
            const float dt = run_.offscreen ? kOffscreenFrameTime
                                            : GameFrameTime(SecondsBetween(last, start), engine_.time().targetFrameRate());
            last = start;
            engine_.RunFrame(dt);
            if (run_.frames && frame + 1 >= *run_.frames) return Finish();
            window_->Swap();
            if (!run_.offscreen) Pace(start, frame + 1);
        }
        return run_.screenshot || run_.uiLayout ? Finish() : 0;
    }

private:
    bool Open() {
        WindowOptions options;
        options.width = run_.width;
        options.height = run_.height;
        options.hidden = run_.offscreen;
        options.vsync = !run_.offscreen;
        std::string error;
        window_ = Window::Open(options, error);
        if (!window_) {
            std::cerr << "stairrun: " << error << "\n";
            return false;
        }
        auto renderer = GlRenderer::Create(window_->dialect(), error);
        if (!renderer) {
            std::cerr << "stairrun: the renderer does not start: " << error << "\n";
            return false;
        }
        engine_.Module<RenderSystem>().SetBackend(std::move(renderer));
        engine_.SetScreenSize(window_->drawableSize());
        return true;
    }

    void Pump() {
        WindowChanges changes;
        SDL_Event event;
        while (SDL_PollEvent(&event)) input_.Translate(event, window_->windowSize(), window_->drawableSize(), changes);
        for (const InputEvent& e : changes.input) engine_.input().Push(e);
        if (changes.focus != WindowChanges::Focus::Unchanged) {
            Device::SetWindowFocus(changes.focus == WindowChanges::Focus::Gained);
        }
        if (changes.resized) engine_.SetScreenSize(window_->drawableSize());
        quit_ = changes.quit;
    }

    void Pace(Clock::time_point frameStart, int nextFrame) const {
        const double elapsed = SecondsBetween(frameStart, Clock::now());
        const double wait = run_.pace ? run_.pace(nextFrame) - elapsed : FrameWaitSeconds(elapsed, engine_.time().targetFrameRate());
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }

    // The picture of the last frame, still in the back buffer, goes to the screenshot file.
    int Finish() {
        std::string error;
        if (run_.uiLayout && !WriteUiLayout(*run_.uiLayout, error)) {
            std::cerr << "stairrun: " << error << "\n";
            return 1;
        }
        if (!run_.screenshot) return 0;
        const Vector2 size = window_->drawableSize();
        const Pixels pixels = ReadPixels(static_cast<int>(size.x), static_cast<int>(size.y));
        if (!WritePng(*run_.screenshot, pixels, error)) {
            std::cerr << "stairrun: " << error << "\n";
            return 1;
        }
        std::cerr << "stairrun: screenshot written to " << std::filesystem::absolute(*run_.screenshot).string() << "\n";
        return 0;
    }

    Engine& engine_;
    const WindowRun& run_;
    std::unique_ptr<Window> window_;
    SdlInputTranslator input_;
    bool quit_ = false;
};

}  // namespace

int RunWindowed(Engine& engine, const WindowRun& run) {
    WindowLoop loop(engine, run);
    const int status = loop.Run();
    // GL objects go while the window's context is still current.
    engine.Module<RenderSystem>().SetBackend(nullptr);
    return status;
}

}  // namespace platform
