// Drawing a full course at phone size offscreen: 4 segments with obstacles, 40 buildings, 200
// characters of a dozen parts each (the runner and 199 enemies on the game's rigs), 60 gems,
// a round shadow under each character and the HUD. Measures the whole frame until the GPU
// (llvmpipe: set LP_NUM_THREADS) is done, the CPU time of the renderer's own work (visibility,
// the frame's lists and the GL calls, without waiting for the GPU), and the draw calls.
//
// STAIRRUN_BENCH_SCREENSHOT=FILE also writes a PNG of the scene.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/app/window.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_system.h"

namespace {

using platform::Json;

// The render target, the engine's screen size and the HUD's reference resolution all take this
// size, so the three agree.
constexpr int kWidth = 540, kHeight = 960;
// Gems and enemies are placed by integer division, so these counts matter: kDiamonds must stay a
// multiple of kSegments, or the last gems land on a segment that does not exist. With 62 gems, d =
// 60 gives 60 / 15 = segment 4, one past the last.
constexpr int kSegments = 4, kBuildings = 40, kEnemies = 199, kDiamonds = 60;
constexpr float kSegmentLength = 110, kSegmentDrop = 10;
constexpr float kFrame = 1.0f / 60;

Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// Only the ground and the sides keep the default for receive; obstacles, buildings and gems pass
// false.
Json Mesh(const std::string& name, const Json& position, const Json& scale, const char* mesh, const Json& material,
          bool receive = true) {
    return {{"name", name},
            {"position", position},
            {"scale", scale},
            {"components", {{{"type", "MeshRenderer"},
                             {"fields", {{"mesh", mesh}, {"material", material}, {"receiveShadows", receive}}}}}}};
}

// One anchor serves as both minimum and maximum, so an element is pinned to a point of its parent
// and never stretched.
Json Rect(Json anchor, Json pivot, Json size, Json position) {
    return {{"type", "RectTransform"},
            {"fields", {{"anchorMin", anchor}, {"anchorMax", anchor}, {"pivot", pivot}, {"sizeDelta", size}, {"anchoredPosition", position}}}};
}

Json Hud() {
    auto element = [](const char* name, Json rect, Json graphic) {
        return Json{{"name", name}, {"components", Json::array({rect, graphic})}};
    };
    Json health = element("HealthBar", Rect({0.5, 1}, {0.5, 1}, {200, 32}, {-10, -30}),
                          {{"type", "Image"}, {"fields", {{"color", "#2B2F3ACC"}, {"sprite", "pill"}}}});
    // The fill is 8 units smaller than the bar each way, which leaves a rim of 4 around it.
    health["children"] = Json::array({element("Fill", Rect({0.5, 0.5}, {0.5, 0.5}, {192, 24}, {0, 0}),
                                              {{"type", "Image"},
                                               {"fields", {{"color", "#EB5757"}, {"sprite", "pill"}, {"type", "Filled"}, {"fillAmount", 0.7}}}})});
    Json counter = element("Counter", Rect({1, 1}, {1, 1}, {150, 64}, {-22, -22}),
                           {{"type", "Image"}, {"fields", {{"color", "#1E22308C"}, {"sprite", "pill"}}}});
    // The pill is 150 wide: the number takes 10 to 74 from the left and the icon 88 to 142, so
    // they stay 14 apart.
    counter["children"] = Json::array(
        {element("Icon", Rect({1, 0.5}, {1, 0.5}, {54, 54}, {-8, 0}), {{"type", "Image"}, {"fields", {{"color", "#56CCF2"}, {"sprite", "diamond"}}}}),
         element("Amount", Rect({0, 0.5}, {0, 0.5}, {64, 64}, {10, 0}),
                 {{"type", "Text"}, {"fields", {{"text", "128"}, {"fontSize", 42}, {"alignment", "MiddleRight"}}}})});
    Json level = element("Level", Rect({0.5, 0.5}, {0.5, 0.5}, {400, 76}, {0, 300}),
                         {{"type", "Text"}, {"fields", {{"text", "Level 3"}, {"fontSize", 60}}}});
    return {{"name", "Canvas"},
            {"components", {{{"type", "Canvas"}, {"fields", {{"referenceResolution", {kWidth, kHeight}}}}}}},
            {"children", {health, counter, level}}};
}

// The course itself, without its characters.
Json CourseObjects() {
    Json objects = Json::array();
    // The far plane leaves part of the scene out of sight: the last building stands at z = 60 + 12
    // * 39 = 528, well beyond 300.
    objects.push_back({{"name", "Main Camera"},
                       {"tag", "MainCamera"},
                       {"position", {0, 10, -12}},
                       {"rotation", {30, 0, 0}},
                       {"components", {{{"type", "Camera"}, {"fields", {{"farClipPlane", 300}, {"depthTextureMode", "Depth"}}}}}}});
    objects.push_back({{"name", "Sun"}, {"rotation", {50, -30, 0}}, {"components", {{{"type", "Light"}}}}});
    objects.push_back({{"name", "Settings"}, {"components", {{{"type", "RenderSettings"}, {"fields", {{"fogColor", "#A8D8EA"}}}}}}});
    for (int s = 0; s < kSegments; ++s) {
        // Each segment lies lower and further on than the one before. For s = 1, y is -10, z0 is
        // 90 and mid is 145; the ground, 104 long, covers z 93 to 197, with a gap of 6 after
        // segment 0, which ends at 87.
        const float y = -kSegmentDrop * s, z0 = kSegmentLength * s - 20;
        const float mid = z0 + kSegmentLength / 2;
        // Centred half its height below y, so the top face is at y itself; obstacles, gems and
        // enemies are all placed relative to that height.
        objects.push_back(Mesh("Ground" + std::to_string(s), {0, y - 0.5, mid}, {10, 1, kSegmentLength - 6}, "box", "Ground"));
        // The top of this box is at y - 1, where the ground's underside is; being a little
        // narrower and shorter, its side faces do not coincide with the ground's.
        objects.push_back(Mesh("Sides" + std::to_string(s), {0, y - 6, mid}, {9.6, 10, kSegmentLength - 6.4}, "box", "simpleFogMat"));
        for (int o = 0; o < 3; ++o) {
            const float z = z0 + 45 + 22 * o, x = (o - 1) * 2.5f;
            objects.push_back(Mesh("Obstacle", {x, y + 1, z}, {3, 2, 1}, "box", "Obstacle", false));
            objects.push_back(Mesh("Cap", {x, y + 2.1, z}, {3.1, 0.2, 1.1}, "box", "ObstacleCap", false));
        }
    }
    for (int b = 0; b < kBuildings; ++b) {
        // Sizes and places come from remainders and not from random numbers, so every run draws
        // the same scene. Heights range from 24 to 63, and x keeps buildings 54 to 99 from the
        // middle.
        const float side = b % 2 ? 1.0f : -1.0f, height = 24 + static_cast<float>((b * 37) % 40);
        const float x = side * (54 + static_cast<float>((b * 13) % 46)), z = 60 + 12.0f * static_cast<float>(b);
        // Centring at height / 2 - 40 puts every base at -40, below the lowest ground at -30,
        // whatever the height.
        objects.push_back(Mesh("Building", {x, height / 2 - 40, z}, {18, height, 18}, "box", "simpleFogMat", false));
    }
    for (int d = 0; d < kDiamonds; ++d) {
        // Fifteen gems per segment, on alternating sides. Gem 17 is on segment 1 at x = 3.5, y =
        // -9.2 and z = 110 + 8 + 4 * 2 = 126.
        const int segment = d / (kDiamonds / kSegments);
        const float z = kSegmentLength * segment + 8 + 4.0f * static_cast<float>(d % (kDiamonds / kSegments));
        objects.push_back(Mesh("Gem", {d % 2 ? 3.5 : -3.5, -kSegmentDrop * segment + 0.8, z}, {0.6, 0.6, 0.6}, "gem", "Diamond", false));
    }
    objects.push_back(Hud());
    return objects;
}

// Holds the one scene the benchmarks draw. Construction stops at the first step that fails,
// leaving ready_ false and the reason in error_, so callers must check ready() before using
// system() or target().
class Course {
public:
    Course() : engine_(Options()) {
        platform::Window::UseOffscreenWithoutDisplay();
        platform::WindowOptions options;
        // The window is only there for its GL context and can be tiny; the drawing goes to
        // target_.
        options.width = 64;
        options.height = 64;
        options.hidden = true;
        options.vsync = false;
        // The renderer and the render target need a GL context, so the window has to be open
        // before either is created.
        window_ = platform::Window::Open(options, error_);
        if (!window_) return;
        auto renderer = platform::GlRenderer::Create(window_->dialect(), error_);
        if (!renderer) return;
        system_ = &engine_.Module<platform::RenderSystem>();
        system_->SetBackend(std::move(renderer));
        target_ = platform::RenderTarget::Create(kWidth, kHeight, error_);
        if (!target_) return;
        platform::ContentDocuments documents;
        documents.scene = {"course", {{"objects", CourseObjects()}}};
        if (!engine_.LoadContent(documents, error_)) return;
        if (!AddCharacters()) return;
        target_->Bind();
        // Only these frames advance the game. The benchmarks call Render() directly, so what they
        // measure is the scene as it stands after the fifth frame.
        for (int i = 0; i < 5; ++i) engine_.RunFrame(kFrame);
        ready_ = true;
    }
    ~Course() {
        // Members are destroyed in reverse order, so the window goes before the engine. Dropping
        // the backend here lets the renderer free its GL objects while the context still exists.
        if (system_) system_->SetBackend(nullptr);
    }

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    platform::RenderSystem& system() { return *system_; }
    // The game's camera asks for a depth texture (soft particles sample it); 0 measures without.
    void UseDepthTexture(bool on) {
        platform::Camera::main()->SetDepthTextureMode(on ? platform::DepthTextureMode::Depth : platform::DepthTextureMode::None);
    }
    platform::RenderTarget& target() { return *target_; }

private:
    static platform::EngineOptions Options() {
        platform::EngineOptions options;
        options.contentDir = STAIRRUN_SOURCE_CONTENT_DIR;
        options.screenSize = {kWidth, kHeight};
        return options;
    }

    bool Spawn(const Json& rig, const std::string& file, platform::Vector3 at, float yaw) {
        platform::ObjectSet objects;
        platform::GameObject* root = nullptr;
        if (!platform::BuildObjectTree(rig, file, nullptr, objects, root, error_)) return false;
        // From here the scene owns the objects, and the root to place is the one Adopt returns.
        root = engine_.scene().Adopt(std::move(objects), root);
        root->transform()->SetPositionAndRotation(at, platform::Euler(0, yaw, 0));
        return true;
    }

    // The runner in front of the camera and the enemies in groups of about ten on both sides
    // of every segment.
    bool AddCharacters() {
        const std::string folder = std::string(STAIRRUN_SOURCE_CONTENT_DIR) + "/templates/";
        // Each rig is parsed once and the enemy's is then built 199 times from the same document.
        const Json player = ReadJson(folder + "PlayerRig.json"), enemy = ReadJson(folder + "EnemyRig.json");
        if (!Spawn(player, folder + "PlayerRig.json", {0, 0, 0}, 0)) return false;
        for (int i = 0; i < kEnemies; ++i) {
            // Twenty groups, five to a segment, on alternating sides. Enemy 57 is member 7 of
            // group 5: segment 1, right side, x = 3.2 + 0.5 = 3.7, y = -10, z = 110 + 12 + 0 + 4.2
            // = 126.2.
            const int group = i / 10, member = i % 10;
            const int segment = group * kSegments / 20;
            const float side = group % 2 ? 1.0f : -1.0f;
            const platform::Vector3 at(side * (3.2f + 0.5f * static_cast<float>(member % 3)), -kSegmentDrop * static_cast<float>(segment),
                                       kSegmentLength * static_cast<float>(segment) + 12 + 18.0f * static_cast<float>(group % 5) +
                                           0.6f * static_cast<float>(member));
            // The yaw turns both sides to face the middle of the course.
            if (!Spawn(enemy, folder + "EnemyRig.json", at, side > 0 ? -90.0f : 90.0f)) return false;
        }
        return true;
    }

    platform::Engine engine_;
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<platform::RenderTarget> target_;
    platform::RenderSystem* system_ = nullptr;
    std::string error_;
    bool ready_ = false;
};

Course& SharedCourse() {
    // Built on the first call and kept for all benchmarks and repetitions. A failed build is kept
    // too, so each benchmark then skips with the same error.
    static Course course;
    static bool shot = false;
    if (course.ready() && !shot) {
        // Set before the attempt, so a picture that cannot be written is not tried again. It is
        // taken before any benchmark has changed the antialiasing or the depth texture.
        shot = true;
        if (const char* file = std::getenv("STAIRRUN_BENCH_SCREENSHOT")) {
            course.target().Bind();
            course.system().Render();
            std::string error;
            if (!platform::WritePng(file, course.target().Read(), error)) std::cerr << error << "\n";
        }
    }
    return course;
}

// Reads the statistics the render system holds now, so call it after the measured loop and before
// anything else is rendered.
void Report(benchmark::State& state, platform::RenderSystem& system) {
    state.counters["draw_calls"] = system.stats().drawCalls;
    state.counters["instances"] = system.stats().instances;
    state.counters["visible_renderers"] = system.stats().visibleRenderers;
}

// A whole frame: the renderer's work and the GPU's, until the picture is done; edges smoothed
// as the game's window does (antialiasing 1: multisampled), as the page at 3x does (2: the
// post-process pass), or not at all (0).
void BM_FullCourseFrame(benchmark::State& state) {
    Course& course = SharedCourse();
    if (!course.ready()) {
        state.SkipWithError(course.error().c_str());
        return;
    }
    auto* gl = dynamic_cast<platform::GlRenderer*>(course.system().backend());
    gl->SetAntialiasing(static_cast<platform::Antialiasing>(state.range(1)));
    course.target().Bind();
    course.UseDepthTexture(state.range(0) != 0);
    for (auto _ : state) {
        course.system().Render();
        // Without this wait the loop would time only the handing over of commands, not the
        // drawing.
        glFinish();
    }
    // The course is shared, so the settings go back to what the next benchmark expects.
    course.UseDepthTexture(true);
    gl->SetAntialiasing(platform::Antialiasing::Multisample);
    // A rate divides by the measured time: 180 frames in 3 seconds show as 60.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Report(state, course.system());
}
// The pairs are depth texture, then antialiasing. Real time is used because the thread's own CPU
// time would miss the wait in glFinish.
BENCHMARK(BM_FullCourseFrame)->ArgNames({"depth_texture", "antialiasing"})->Args({1, 1})->Args({0, 1})->Args({0, 0})->Args({0, 2})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3)->Repetitions(3)->ReportAggregatesOnly();

// The renderer's own CPU time per frame: everything it does before the GPU takes over.
void BM_RendererSubmission(benchmark::State& state) {
    Course& course = SharedCourse();
    if (!course.ready()) {
        state.SkipWithError(course.error().c_str());
        return;
    }
    course.target().Bind();
    course.UseDepthTexture(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        // Drains the previous frame outside the timing, so that Render() is not held up by work
        // still queued.
        glFinish();
        state.ResumeTiming();
        course.system().Render();
        // Sends the commands off without waiting for them to finish.
        glFlush();
    }
    course.UseDepthTexture(true);
    Report(state, course.system());
}
BENCHMARK(BM_RendererSubmission)->ArgName("depth_texture")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2)->Repetitions(3)->ReportAggregatesOnly();

// The renderer's own CPU work, without the driver: visibility, the frame's instance, shadow
// and UI lists, and the packing of instances and batches into the buffers GL gets.
void BM_RendererOwnCpu(benchmark::State& state) {
    Course& course = SharedCourse();
    if (!course.ready()) {
        state.SkipWithError(course.error().c_str());
        return;
    }
    // Fetched before the backend is taken out, since the system has none to return afterwards;
    // parked keeps the renderer alive while gl is used.
    auto* gl = dynamic_cast<platform::GlRenderer*>(course.system().backend());
    std::unique_ptr<platform::RenderBackend> parked = course.system().TakeBackend();
    for (auto _ : state) {
        course.system().Render();  // visibility only: no backend
        // Pack reads lastFrame(), so the frame must be built first.
        course.system().BuildFrame(platform::Camera::allCameras());
        gl->Pack(course.system().lastFrame());
    }
    // Put back for the benchmarks that follow and for the course's destructor, which releases it
    // while the window is open.
    course.system().SetBackend(std::move(parked));
    Report(state, course.system());
}
BENCHMARK(BM_RendererOwnCpu)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
