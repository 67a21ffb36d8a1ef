#include "platform/app/window_loop.h"

#include <chrono>
#include <iostream>
#include <thread>

#include <SDL2/SDL.h>

#include "platform/app/frame_clock.h"
#include "platform/app/frame_times.h"
#include "platform/app/run_result.h"
#include "platform/app/sdl_library.h"
#include "platform/app/sdl_input.h"
#include "platform/app/window.h"
#include "platform/device/device.h"
#include "platform/input/input_module.h"
#include "platform/render/font.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/text.h"
#include "platform/app/ui_layout.h"

namespace platform {
namespace {

constexpr float kOffscreenFrameTime = kFixedFrameTime;

using Clock = std::chrono::steady_clock;

// The scene's texts, those on show first, and the digits of each style (counters get their
// values as the scene starts).
std::vector<FontAtlas::TextToPrepare> SceneTexts(Scene& scene) {
    std::vector<FontAtlas::TextToPrepare> shown, hidden;
    for (Component* component : scene.components()) {
        if (!component) continue;
        std::vector<FontAtlas::TextToPrepare>& list = component->gameObject()->activeInHierarchy() ? shown : hidden;
        if (const auto* text = dynamic_cast<const Text*>(component)) list.push_back({text->fontStyle(), text->text()});
        if (const auto* mesh = dynamic_cast<const TextMesh*>(component)) list.push_back({mesh->fontStyle(), mesh->text()});
    }
    const size_t shownTexts = shown.size();
    for (size_t i = 0; i < shownTexts; ++i) shown.push_back({shown[i].style, "0123456789"});
    shown.insert(shown.end(), hidden.begin(), hidden.end());
    return shown;
}

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

class WindowLoop {
public:
    WindowLoop(Engine& engine, const WindowRun& run) : engine_(engine), run_(run) {}

    int Run() {
        if (!Open()) return 1;
        const Clock::time_point begun = Clock::now();
        Clock::time_point last = begun;
        int status = 0;
        for (int frame = 0;; ++frame) {
            const Clock::time_point start = Clock::now();
            Pump();
            if (quit_) {
                status = run_.screenshot || run_.uiLayout ? Finish() : 0;
                break;
            }
            const float dt = run_.offscreen ? kOffscreenFrameTime
                                            : GameFrameTime(SecondsBetween(last, start), engine_.time().targetFrameRate());
            last = start;
            if (run_.offscreen && run_.frames && frame + 1 == *run_.frames && parked_) {
                engine_.Module<RenderSystem>().SetBackend(std::move(parked_));
            }
            engine_.RunFrame(dt);
            ++frames_;
            const bool budgetSpent = run_.frames && frame + 1 >= *run_.frames;
            if (budgetSpent || (run_.bot && run_.bot->Finished())) {
                if (parked_) {
                    // Ended by the bot while frames ran undrawn: one more frame draws the picture.
                    engine_.Module<RenderSystem>().SetBackend(std::move(parked_));
                    engine_.RunFrame(dt);
                    ++frames_;
                }
                // The last picture stays in the back buffer for the screenshot, unswapped; it
                // counts as presented once the driver has drawn it, not when it was asked for.
                FinishDrawing();
                Presented();
                status = Finish();
                break;
            }
            window_->Swap();
            Presented();
            if (!run_.offscreen) Pace(start, frame + 1);
        }
        Report(SecondsBetween(begun, Clock::now()));
        return status;
    }

private:
    bool Open() {
        WindowOptions options;
        options.width = run_.width;
        options.height = run_.height;
        options.hidden = run_.offscreen;
        options.vsync = !run_.offscreen;
        std::string error;
        // The glyphs' distance fields are made while the window and its context are.
        FontAtlas::Shared().PrepareAhead(SceneTexts(engine_.scene()));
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
        // Offscreen, only the last frame is kept: the ones before it run without drawing (the
        // game is the same either way; what is seen is worked out with or without a picture).
        if (run_.offscreen && run_.frames && *run_.frames > 1) {
            parked_ = std::move(renderer);
        } else {
            engine_.Module<RenderSystem>().SetBackend(std::move(renderer));
        }
        engine_.SetScreenSize(window_->drawableSize());
        return true;
    }

    void Pump() {
        WindowChanges changes;
        SDL_Event event;
        while (Sdl().PollEvent(&event)) input_.Translate(event, window_->windowSize(), window_->drawableSize(), changes);
        for (const InputEvent& e : changes.input) InputOf(engine_).Push(e);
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

    void Presented() {
        const Clock::time_point now = Clock::now();
        if (frames_ == 1) {
            firstPresented_ = SecondsBetween(run_.started, now);
        } else {
            times_.Add(SecondsBetween(lastPresented_, now));
        }
        lastPresented_ = now;
    }

    void Report(double wallSeconds) {
        nlohmann::json result = RunResult(engine_, run_.seed, wallSeconds);
        result["frame_ms"] = times_.Summary();
        result["first_frame_seconds"] = frames_ > 0 ? nlohmann::json(firstPresented_) : nlohmann::json(nullptr);
        std::cout << "result " << result.dump() << std::endl;
    }

    Engine& engine_;
    const WindowRun& run_;
    int frames_ = 0;
    double firstPresented_ = 0;
    Clock::time_point lastPresented_;
    FrameTimes times_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> parked_;  // the renderer while frames run undrawn; goes before the window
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
