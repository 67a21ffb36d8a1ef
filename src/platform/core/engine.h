#pragma once
// The engine: one scene, its clock, routines and the modules that hook into the frame (input,
// physics, animation, navigation, rendering).
// RunFrame() is the one frame function; the window loop, the browser and the tests call it.
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/clone.h"
#include "platform/core/content.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace platform {

// A module's hooks into the frame (input, physics, animation, navigation, rendering).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // The frame's events are queued from the input source (the frame tap sees them next)...
    virtual void PollInput(int /*frame*/, Vector2 /*screenSize*/) {}
    // ...and then folded into the frame's snapshot, before anything of the frame runs.
    virtual void BeginInputFrame() {}
    // One physics step of `step` seconds; contact callbacks are delivered inside it.
    virtual void PhysicsStep(float /*step*/) {}
    virtual void Animate(float /*deltaTime*/) {}
    virtual void Navigate(float /*deltaTime*/) {}
    virtual void Render() {}
    virtual void DeliverVisibility() {}
    // The scene's objects have just been destroyed for a reload.
    virtual void SceneUnloaded() {}
};

class Engine;

// Sees, and may steer, what each frame is given: its frame time and its input. A recorder
// keeps both; a replay gives back the recorded ones in place of the live ones.
class FrameTap {
public:
    virtual ~FrameTap() = default;
    // The frame time to run frame `frame` with, given the one the driver measured.
    virtual float FrameTime(int /*frame*/, float measured) { return measured; }
    // Called once the frame's events are queued (InputOf(engine).pending()), before the
    // frame's snapshot is taken and before anything of the frame runs.
    virtual void FrameInput(int frame, float deltaTime, Engine& engine) = 0;
};

struct EngineOptions {
    std::filesystem::path contentDir;
    // The player's data folder (preference store, analytics log, the JSON file store's "data").
    std::filesystem::path dataDir;
    Vector2 screenSize{540, 960};  // [Units: pixels]
    // The screen's edges that a phone's notch, rounded corners or home bar may cover, as left,
    // top, right, bottom; the UI keeps its elements inside them. [Units: pixels]
    Vector4 safeAreaInsets{0, 0, 0, 0};
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine game code talks to: the most recently created one still alive.
    static Engine& Current();
    static bool HasCurrent();

    Scene& scene() { return scene_; }
    TimeState& time() { return time_; }
    RoutineScheduler& routines() { return routines_; }
    Templates& templates() { return templates_; }
    const EngineOptions& options() const { return options_; }

    // Not owned; null for none.
    void SetFrameTap(FrameTap* tap) { frameTap_ = tap; }
    Vector2 screenSize() const { return options_.screenSize; }
    void SetScreenSize(Vector2 size) { options_.screenSize = size; }
    Vector4 safeAreaInsets() const { return options_.safeAreaInsets; }
    void SetSafeAreaInsets(Vector4 insets) { options_.safeAreaInsets = insets; }

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    // The engine's one module of type T (a physics world, a navigation system...), made and
    // hooked into the frame on first use; modules run in the order they were made.
    template <class T>
    T& Module();
    template <class T>
    T* FindModule() const;

    // Loads the content folder's templates and scene now. On an error nothing is loaded and
    // the message names file, object, component and field.
    bool LoadContent(std::string& error);
    // Same, from documents in memory (tests, tools, content read ahead); they are kept as the
    // last good content.
    bool LoadContent(ContentDocuments documents, std::string& error);

    // Asks for the scene to be reloaded at the end of the frame: every object not marked to
    // survive is destroyed, the content files are read again (so edits show), the scene is
    // created anew. Broken edits are reported and the last good content is used instead.
    void LoadScene(int index);
    int sceneLoadCount() const { return sceneLoads_; }

    void RunFrame(float deltaTime);

private:
    void ReloadScene();
    bool Instate(BuiltContent built);
    void ReportUnsetReferences(const BuiltContent& built);

    EngineOptions options_;
    Engine* previous_ = nullptr;
    // Declared before the scene: routine frames outlive the components that own them.
    RoutineScheduler routines_;
    Scene scene_{routines_};
    Templates templates_;
    TimeState time_;
    FrameTap* frameTap_ = nullptr;
    std::vector<EngineSystem*> systems_;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> modules_;
    ContentDocuments lastGood_;
    bool hasLastGood_ = false;
    bool sceneLoadRequested_ = false;
    int sceneLoads_ = 0;
    std::set<std::string> reportedWiring_;  // unset needed references already reported
};

template <class T>
T* Engine::FindModule() const {
    for (const auto& [type, module] : modules_) {
        if (type == std::type_index(typeid(T))) return static_cast<T*>(module.get());
    }
    return nullptr;
}

template <class T>
T& Engine::Module() {
    if (T* found = FindModule<T>()) return *found;
    auto made = std::make_unique<T>();
    T& module = *made;
    modules_.emplace_back(std::type_index(typeid(T)), std::move(made));
    AddSystem(&module);
    return module;
}

struct SceneManager {
    static void LoadScene(int index) { Engine::Current().LoadScene(index); }
};

struct Screen {
    static int width() { return static_cast<int>(Engine::Current().screenSize().x); }
    static int height() { return static_cast<int>(Engine::Current().screenSize().y); }
};

}  // namespace platform
