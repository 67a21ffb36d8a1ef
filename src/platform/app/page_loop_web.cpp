#include "platform/app/page_loop.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/app/frame_clock.h"
#include "platform/app/page_frame_times.h"
#include "platform/app/page_input.h"
#include "platform/app/page_js.h"
#include "platform/app/page_report.h"
#include "platform/app/render_scale.h"
#include "platform/app/replay_page.h"
#include "platform/app/run_report.h"
#include "platform/audio/audio.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/input/input_module.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_system.h"
#include "platform/app/ui_layout.h"

namespace platform {
namespace {

constexpr const char* kCanvas = "#canvas";
// A frame that comes sooner than this share of the target interval is skipped, so a 120 Hz
// screen runs the game at its 60 and not twice as fast a drain on the battery.
constexpr double kEarlyFrameShare = 0.8;
constexpr double kMultisampleBelowDensity = 2;  // device pixels per CSS pixel
// Without KHR_parallel_shader_compile the programs' state cannot be asked without waiting for
// them, so the renderer is finished after this many frames, which the browser's GPU process
// spends compiling them while the page runs on.
constexpr int kFramesBeforeUnpolledSetup = 4;

// When a frame's drawing starts and ends. Added after the engine's own modules, its hooks run
// last in their phase: its Navigate right before the first Render, its Render after the last.
class RenderPhaseClock final : public EngineSystem {
public:
    void Navigate(float) override { startMs_ = emscripten_get_now(); }
    void Render() override { endMs_ = emscripten_get_now(); }
    double RenderMs() const { return endMs_ > startMs_ ? endMs_ - startMs_ : 0; }
    void Reset() { startMs_ = endMs_ = 0; }

private:
    double startMs_ = 0, endMs_ = 0;
};

class Page {
public:
    explicit Page(PreparedGame* game) : engine_(game->engine()), scale_(emscripten_get_device_pixel_ratio()) {}

    // The start runs as several browser tasks, since a phone's browser paints nothing and
    // takes no input while one runs: the context; the scene's first frame (its Starts build
    // the course and bake its navigation), run undrawn as a headless frame is; the renderer's
    // programs handed to the driver, and the frame loop, which waits for them without
    // blocking, finishes the renderer in a frame of its own and then draws the first picture.
    bool Start() {
        if (!CreateContext()) return false;
        // Made before the clock, whose hooks must run after the drawing's.
        engine_.Module<RenderSystem>();
        renderClock_ = &engine_.Module<RenderPhaseClock>();
        FitCanvas();
        Listen();
        EmscriptenVisibilityChangeEvent visibility{};
        if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = visibility.hidden;
        if (hidden_) Device::SetWindowFocus(false);
        lastFrameMs_ = emscripten_get_now();
        emscripten_async_call(&Page::OnFirstFrameTask, this, 0);
        return true;
    }

    std::string StateJson() const {
        PageStatus status;
        status.frame = frames_;
        status.timeScale = engine_.time().timeScale();
        status.hidden = hidden_;
        status.cssSize = cssSize_;
        status.pixelSize = pixelSize_;
        status.renderScale = pinnedScale_ > 0 ? pinnedScale_ : scale_.scale();
        status.contextLost = contextLost_;
        return PageStateJson(status).dump();
    }

    std::string FrameTimesJson() const { return times_.Json().dump(); }

    // Every frame one target interval long, whatever the browser's pace: the frames a native
    // headless run plays, for comparing the engine's cost per frame.
    void SetFixedFrames(bool fixed) { fixedFrames_ = fixed; }

    // Drawing off: the renderer goes, so the simulation is measured with nothing drawing
    // beside it (the browser's GPU process shares the CPU); on again: a new renderer.
    void SetDrawing(bool drawing) {
        if (contextLost_ || failed_ || drawing == drawing_) return;
        drawing_ = drawing;
        setup_.reset();
        if (!drawing) {
            engine_.Module<RenderSystem>().SetBackend(nullptr);
        } else if (!StartRenderer()) {
            failed_ = true;
        }
    }

    void PinRenderScale(double scale) {
        pinnedScale_ = scale > 0 ? std::min(scale, kMaxRenderScale) : 0;
        FitCanvas();
    }

    // The frame interval and engine work the render scale is told of for every frame from now
    // on, in place of the measured ones (an interval of 0 or less: measured again), so a test
    // of its verdicts does not depend on the machine's pace.
    void InjectFrameTimes(double intervalMs, double workMs) {
        injectedIntervalMs_ = intervalMs > 0 ? intervalMs : 0;
        injectedWorkMs_ = std::max(workMs, 0.0);
    }

private:
    bool CreateContext() {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        // An opaque canvas composites faster; the game draws every pixel anyway.
        attributes.alpha = false;
        attributes.depth = true;
        attributes.stencil = false;
        // Multisampled (the browser picks the samples, 4 on most) on screens of less than twice
        // the CSS density; on denser ones a pixel is too small for a stair-step to show, and
        // multisampling there costs a phone (and a software renderer) more fill than it gains.
        // Without, where the browser refuses.
        attributes.antialias = emscripten_get_device_pixel_ratio() < kMultisampleBelowDensity;
        attributes.premultipliedAlpha = false;
        attributes.preserveDrawingBuffer = false;
        attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
        context_ = emscripten_webgl_create_context(kCanvas, &attributes);
        if (context_ <= 0) {
            attributes.antialias = false;
            context_ = emscripten_webgl_create_context(kCanvas, &attributes);
        }
        if (context_ <= 0) {
            stairrun_page_failed("This browser cannot show the game: it gives no WebGL2 context.");
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        // Programs compiled on the browser's threads, their progress asked without waiting.
        parallelCompile_ = emscripten_webgl_enable_extension(context_, "KHR_parallel_shader_compile");
        return true;
    }

    bool StartRenderer() {
        std::string error;
        auto renderer = GlRenderer::Create(GlslDialect::Es300, error);
        if (!renderer) {
            stairrun_page_failed(("The game's renderer does not start: " + error).c_str());
            return false;
        }
        // A canvas the browser does not multisample (dense screens, or refused) gets the
        // renderer's post-process smoothing; a multisampled one is drawn into as it is.
        renderer->SetAntialiasing(Antialiasing::PostProcess);
        engine_.Module<RenderSystem>().SetBackend(std::move(renderer));
        return true;
    }

    // The canvas's pixels follow its CSS size (the window's) times the render scale: the
    // screen's density capped, lowered while the device cannot keep up with it.
    void FitCanvas() {
        double cssWidth = 0, cssHeight = 0;
        emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
        const double deviceRatio = emscripten_get_device_pixel_ratio();
        if (deviceRatio != deviceRatio_) {
            deviceRatio_ = deviceRatio;
            scale_.SetDevicePixelRatio(deviceRatio);
        }
        const double ratio = pinnedScale_ > 0 ? pinnedScale_ : scale_.scale();
        const Vector2 css(static_cast<float>(cssWidth), static_cast<float>(cssHeight));
        const Vector2 pixels(std::round(static_cast<float>(cssWidth * ratio)), std::round(static_cast<float>(cssHeight * ratio)));
        if (css == cssSize_ && pixels == pixelSize_) return;
        cssSize_ = css;
        pixelSize_ = glm::max(pixels, Vector2(1, 1));
        emscripten_set_canvas_element_size(kCanvas, static_cast<int>(pixelSize_.x), static_cast<int>(pixelSize_.y));
        input_.SetCanvas(cssSize_, pixelSize_);
        engine_.SetScreenSize(pixelSize_);
        engine_.SetSafeAreaInsets(SafeAreaInsets() * static_cast<float>(ratio));
    }

    // The phone's safe area (a notch, rounded corners, a home bar), read again whenever the
    // canvas changes size, as turning the phone does.
    static Vector4 SafeAreaInsets() {
        double inset[4] = {0, 0, 0, 0};
        stairrun_page_safe_area(inset);
        return {static_cast<float>(inset[0]), static_cast<float>(inset[1]), static_cast<float>(inset[2]),
                static_cast<float>(inset[3])};
    }

    void Listen() {
        emscripten_set_touchstart_callback(kCanvas, this, false, &Page::OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, false, &Page::OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, false, &Page::OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, false, &Page::OnTouch);
        emscripten_set_mousedown_callback(kCanvas, this, false, &Page::OnMouse);
        // Moves and the release go to the window, so a drag that leaves the canvas still ends.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &Page::OnMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &Page::OnMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &Page::OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &Page::OnKey);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &Page::OnBlur);
        emscripten_set_visibilitychange_callback(this, false, &Page::OnVisibility);
        emscripten_set_webglcontextlost_callback(kCanvas, this, false, &Page::OnContextLost);
        emscripten_set_webglcontextrestored_callback(kCanvas, this, false, &Page::OnContextRestored);
    }

    void Push(const std::vector<InputEvent>& events) {
        for (const InputEvent& event : events) InputOf(engine_).Push(event);
    }

    // The first frame, with no renderer yet: what it draws nobody would see before the next
    // frame's picture anyway, and the simulation runs the same with or without one.
    void FirstFrame() {
        if (failed_) return;
        const PageStep step("first frame");
        RunFrame(emscripten_get_now());
        emscripten_async_call(&Page::OnStartRendererTask, this, 0);
    }

    // The renderer's programs go to the driver now; the frames poll until it has built them,
    // so no task of the start waits on the compile.
    void StartDrawing() {
        if (failed_) return;
        const PageStep step("renderer's programs");
        if (!contextLost_) setup_ = std::make_unique<GlRenderer::Setup>(GlslDialect::Es300, parallelCompile_);
        setupFrames_ = 0;
        loopStarted_ = true;
        emscripten_set_main_loop_arg(&Page::OnAnimationFrame, this, 0, false);
    }

    // True once the renderer draws. The frame that finishes its set-up draws nothing, so the
    // set-up and the first drawn frame are tasks of their own.
    bool RendererReady() {
        if (!setup_) return true;
        ++setupFrames_;
        if (!setup_->Ready() || (!parallelCompile_ && setupFrames_ < kFramesBeforeUnpolledSetup)) return false;
        const PageStep step("renderer");
        std::string error;
        std::unique_ptr<GlRenderer> renderer = setup_->Finish(error);
        setup_.reset();
        if (!renderer) {
            failed_ = true;
            emscripten_cancel_main_loop();
            stairrun_page_failed(("The game's renderer does not start: " + error).c_str());
            return false;
        }
        engine_.Module<RenderSystem>().SetBackend(std::move(renderer));
        // The wait for the driver is no time of the game's.
        lastFrameMs_ = emscripten_get_now();
        return false;
    }

    void Frame() {
        if (contextLost_ || failed_ || !RendererReady()) return;
        const double now = emscripten_get_now();
        const double elapsed = (now - lastFrameMs_) / 1000.0;
        const int targetRate = engine_.time().targetFrameRate();
        if (targetRate > 0 && elapsed < kEarlyFrameShare / targetRate) return;
        if (firstDrawn_) {
            RunFrame(now);
        } else {
            const PageStep step("first drawn frame");
            RunFrame(now);
        }
        if (!firstDrawn_) {
            firstDrawn_ = true;
            stairrun_page_first_frame();
        }
        const std::string state = PageStateNow();
        if (state != shownState_) {
            shownState_ = state;
            stairrun_page_state_changed(state.c_str());
        }
        if (!menuShown_ && state == "MENU") {
            menuShown_ = true;
            stairrun_page_menu_shown();
        }
    }

    void RunFrame(double now) {
        const double elapsed = (now - lastFrameMs_) / 1000.0;
        const int targetRate = engine_.time().targetFrameRate();
        lastFrameMs_ = now;
        FitCanvas();
        renderClock_->Reset();
        const double startMs = emscripten_get_now();
        engine_.RunFrame(fixedFrames_ ? 1.0f / static_cast<float>(targetRate > 0 ? targetRate : 60) : GameFrameTime(elapsed, targetRate));
        const double endMs = emscripten_get_now();
        const double renderMs = renderClock_->RenderMs();
        times_.Add(endMs, endMs - startMs - renderMs, renderMs);
        // The scale leaves out stalls (a page back from hidden): they are no measure of the device.
        scale_.SetTargetFrameRate(targetRate);
        const bool injected = injectedIntervalMs_ > 0;
        if (scale_.OnFrame(injected ? injectedIntervalMs_ : elapsed * 1000.0, injected ? injectedWorkMs_ : endMs - startMs)) {
            FitCanvas();
        }
        ++frames_;
    }

    // The game's state as the test hook names it; empty before the game reports one.
    static std::string PageStateNow() {
        for (const auto& [name, field] : RunReport::fields()) {
            if (name != "state") continue;
            const nlohmann::json state = field();
            return state.is_string() ? PageStateName(state.get<std::string>()) : std::string();
        }
        return {};
    }

    // An exception out of a frame would end the page's loop silently; say so on the page instead.
    static void OnAnimationFrame(void* self) { static_cast<Page*>(self)->Guarded(&Page::Frame); }
    static void OnFirstFrameTask(void* self) { static_cast<Page*>(self)->Guarded(&Page::FirstFrame); }
    static void OnStartRendererTask(void* self) { static_cast<Page*>(self)->Guarded(&Page::StartDrawing); }

    void Guarded(void (Page::*step)()) {
        try {
            (this->*step)();
        } catch (const std::exception& e) {
            Fail(std::string("The game stopped: ") + e.what());
        }
    }

    void Fail(const std::string& message) {
        const bool looping = loopStarted_;
        failed_ = true;
        if (looping) emscripten_cancel_main_loop();
        ReportPageFailure(message);
        stairrun_page_failed(message.c_str());
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
        Page& page = *static_cast<Page*>(self);
        // Inside the gesture: the one moment the browser lets the sound start.
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) Audio::Unlock();
        std::vector<InputEvent> events;
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& touch = event->touches[i];
            if (!touch.isChanged) continue;
            const Vector2 css(static_cast<float>(touch.targetX), static_cast<float>(touch.targetY));
            switch (type) {
                case EMSCRIPTEN_EVENT_TOUCHSTART: page.input_.TouchStart(touch.identifier, css, events); break;
                case EMSCRIPTEN_EVENT_TOUCHMOVE: page.input_.TouchMove(touch.identifier, css, events); break;
                default: page.input_.TouchEnd(touch.identifier, css, events); break;
            }
        }
        page.Push(events);
        // Handled: no scrolling, zooming, pull-to-refresh or copied mouse events. A cancel
        // cannot be cancelled, and the browser complains when asked to.
        return type != EMSCRIPTEN_EVENT_TOUCHCANCEL;
    }

    // The canvas fills the page from its top-left, so window coordinates are canvas ones.
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
        Page& page = *static_cast<Page*>(self);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) Audio::Unlock();
        std::vector<InputEvent> events;
        const Vector2 css(static_cast<float>(event->clientX), static_cast<float>(event->clientY));
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN: page.input_.MouseDown(event->button, css, events); break;
            case EMSCRIPTEN_EVENT_MOUSEUP: page.input_.MouseUp(event->button, css, events); break;
            default: page.input_.MouseMove(css, events); break;
        }
        page.Push(events);
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    }

    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
        Page& page = *static_cast<Page*>(self);
        const auto key = PageKeyOf(event->key, event->ctrlKey || event->altKey || event->metaKey);
        if (!key) return false;
        // A held key repeats its keydown; the game wants the press once.
        if (event->repeat) return true;
        InputOf(page.engine_).Push(type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::KeyDown(*key) : InputEvent::KeyUp(*key));
        return true;
    }

    // A button released while another window has the focus never tells this page.
    static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* self) {
        Page& page = *static_cast<Page*>(self);
        std::vector<InputEvent> events;
        page.input_.ReleaseAll(events);
        page.Push(events);
        return false;
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
        Page& page = *static_cast<Page*>(self);
        if (static_cast<bool>(event->hidden) == page.hidden_) return false;
        page.hidden_ = event->hidden;
        if (page.hidden_) {
            std::vector<InputEvent> events;
            page.input_.ReleaseAll(events);
            page.Push(events);
        } else {
            page.lastFrameMs_ = emscripten_get_now();
        }
        Device::SetWindowFocus(!page.hidden_);
        return false;
    }

    // The renderer's GL objects died with the context; it goes now, and comes back new on restore.
    static EM_BOOL OnContextLost(int, const void*, void* self) {
        Page& page = *static_cast<Page*>(self);
        page.contextLost_ = true;
        page.setup_.reset();
        page.engine_.Module<RenderSystem>().SetBackend(nullptr);
        std::vector<InputEvent> events;
        page.input_.ReleaseAll(events);
        page.Push(events);
        stairrun_page_context_lost(1);
        // Handled: the browser may now restore the context.
        return true;
    }

    static EM_BOOL OnContextRestored(int, const void*, void* self) {
        Page& page = *static_cast<Page*>(self);
        emscripten_webgl_make_context_current(page.context_);
        if (!page.StartRenderer()) {
            page.Fail("The game's renderer does not start again after the graphics came back.");
            return true;
        }
        page.contextLost_ = false;
        page.lastFrameMs_ = emscripten_get_now();
        stairrun_page_context_lost(0);
        return true;
    }

    Engine& engine_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    bool parallelCompile_ = false;                // KHR_parallel_shader_compile is on
    std::unique_ptr<GlRenderer::Setup> setup_;    // the renderer while the driver builds its programs
    int setupFrames_ = 0;                         // frames since the programs went to the driver
    PageInputTranslator input_;
    AdaptiveRenderScale scale_;
    double deviceRatio_ = 0;
    double pinnedScale_ = 0;  // a scale held by the test hook, or 0
    double injectedIntervalMs_ = 0, injectedWorkMs_ = 0;  // frame times given by the test hook, or 0
    bool fixedFrames_ = false;
    bool drawing_ = true;
    RenderPhaseClock* renderClock_ = nullptr;
    PageFrameTimes times_;
    Vector2 cssSize_{0, 0};
    Vector2 pixelSize_{0, 0};
    double lastFrameMs_ = 0;
    int frames_ = 0;
    bool hidden_ = false;
    bool contextLost_ = false;
    bool menuShown_ = false;
    std::string shownState_;
    bool firstDrawn_ = false;
    bool loopStarted_ = false;
    bool failed_ = false;
};

// The page's one game, for the test hook.
Page* thePage = nullptr;

}  // namespace

bool StartPageLoop(PreparedGame* game) {
    thePage = new Page(game);
    return thePage->Start();
}

}  // namespace platform

// window.stairrun.timings.frame reads this: the engine's cost per frame over the last seconds
// as a JSON object ("null" before the first frame). The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* stairrun_frame_times_json() {
    static std::string text;
    text = platform::thePage ? platform::thePage->FrameTimesJson() : "null";
    return text.c_str();
}

// window.stairrun.setFrameRate(n) for the console and the tests: the game's frame rate target,
// which the render scale also judges frames by (the game sets 60 when its scene starts).
extern "C" EMSCRIPTEN_KEEPALIVE void stairrun_set_frame_rate(int rate) {
    if (platform::thePage && rate > 0) platform::Time::SetTargetFrameRate(rate);
}

// window.stairrun.setFixedFrames(on): frames of exactly the target interval (measurements).
extern "C" EMSCRIPTEN_KEEPALIVE void stairrun_set_fixed_frames(int fixed) {
    if (platform::thePage) platform::thePage->SetFixedFrames(fixed != 0);
}

// window.stairrun.setDrawing(on): drawing off leaves the simulation alone (measurements).
extern "C" EMSCRIPTEN_KEEPALIVE void stairrun_set_drawing(int drawing) {
    if (platform::thePage) platform::thePage->SetDrawing(drawing != 0);
}

// window.stairrun.pinRenderScale(s): holds the render scale at s (0 lets it adapt again).
extern "C" EMSCRIPTEN_KEEPALIVE void stairrun_pin_render_scale(double scale) {
    if (platform::thePage) platform::thePage->PinRenderScale(scale);
}

// window.stairrun.injectFrameTimes(interval, work): what the render scale is told each frame took
// (interval 0: the measured times again).
extern "C" EMSCRIPTEN_KEEPALIVE void stairrun_inject_frame_times(double intervalMs, double workMs) {
    if (platform::thePage) platform::thePage->InjectFrameTimes(intervalMs, workMs);
}

// window.stairrun.uiLayout() reads this: where the drawn UI elements are (ui_layout.h). The
// text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* stairrun_ui_layout_json() {
    static std::string text;
    text = platform::DescribeUiLayout().dump();
    return text.c_str();
}

// window.stairrun.state() reads this: the page's state as a JSON object ("null" before the
// game runs). The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* stairrun_state_json() {
    static std::string text;
    text = platform::thePage ? platform::thePage->StateJson() : "null";
    return text.c_str();
}
