#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/log.h"
#include "platform/core/wiring.h"

namespace platform {
namespace {
Engine* current = nullptr;
}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)), previous_(current) { current = this; }

Engine::~Engine() {
    // The scene's destructor runs OnDestroy hooks, which may reach for the engine.
    Engine* const outer = previous_;
    current = this;
    scene_.FlushDestroyed();
    scene_.Unload();
    // Everything, persistent objects included, goes before the modules it may be registered with.
    scene_.DestroyAll();
    systems_.clear();
    modules_.clear();
    current = outer;
}

Engine& Engine::Current() {
    assert(current && "no engine");
    return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

bool Engine::LoadContent(std::string& error) {
    ContentDocuments documents;
    if (!ReadContentDocuments(options_.contentDir, documents, error)) return false;
    return LoadContent(std::move(documents), error);
}

bool Engine::LoadContent(ContentDocuments documents, std::string& error) {
    BuiltContent built;
    if (!BuildContent(documents, built, error)) return false;
    lastGood_ = std::move(documents);
    hasLastGood_ = true;
    return Instate(std::move(built));
}

// Before the scene wakes: what a component needs and its content left empty is said here,
// once per engine, rather than the component quietly doing nothing each time it would use it.
void Engine::ReportUnsetReferences(const BuiltContent& built) {
    std::vector<std::string> faults;
    for (const GameObject* root : built.sceneRoots) {
        for (std::string& fault : UnsetNeededReferences(*root)) faults.push_back("scene.json: " + fault);
    }
    for (const std::string& name : built.templates.Names()) {
        const GameObject* root = built.templates.Find(name);
        if (!root) continue;
        for (std::string& fault : UnsetNeededReferences(*root)) faults.push_back(Concat("templates/", name, ".json: ", fault));
    }
    for (const std::string& fault : faults) {
        if (reportedWiring_.insert(fault).second) Log::Error(fault + " (what needs it does nothing)");
    }
}

bool Engine::Instate(BuiltContent built) {
    ReportUnsetReferences(built);
    templates_ = std::move(built.templates);
    scene_.AdoptScene(std::move(built.sceneObjects), built.sceneRoots);
    ++sceneLoads_;
    return true;
}

void Engine::LoadScene(int index) {
    if (index != 0) {
        Log::Error(Concat("there is no scene ", index, "; the game has one scene, 0"));
        return;
    }
    sceneLoadRequested_ = true;
}

void Engine::ReloadScene() {
    sceneLoadRequested_ = false;
    scene_.Unload();
    for (EngineSystem* system : systems_) system->SceneUnloaded();

    std::string error;
    ContentDocuments documents;
    BuiltContent built;
    if (!options_.contentDir.empty() && ReadContentDocuments(options_.contentDir, documents, error) &&
        BuildContent(documents, built, error)) {
        lastGood_ = std::move(documents);
        Instate(std::move(built));
        return;
    }
    if (!options_.contentDir.empty()) Log::Error("content not reloaded: " + error + " (keeping the last good content)");
    if (!hasLastGood_) return;
    BuiltContent fallback;
    if (BuildContent(lastGood_, fallback, error)) {
        Instate(std::move(fallback));
    } else {
        Log::Error("the last good content no longer loads: " + error);
    }
}

// One frame, in this order:
//  1. Input is polled into the frame's snapshot (a frame tap records or replaces it, and the
//     frame time, first).
//  2. Fixed steps, as many as the scaled time holds (at most a few): FixedUpdate of every
//     started component, one physics step with its trigger and collision callbacks, then the
//     routines waiting for the physics step.
//  3. Start of components that became active since the last frame, then Update.
//  4. Routines waiting for the next frame or for time, in the order they were started.
//  5. Animation (after the routines, so parameters they set count this frame), LateUpdate.
//  6. Navigation agents move.
//  7. Render, then visibility changes are delivered.
//  8. Objects destroyed during the frame are freed; a scene reload asked for happens here.
void Engine::RunFrame(float deltaTime) {
    Engine* const outer = current;
    current = this;

    const int frame = static_cast<int>(time_.frameCount() + 1);
    if (frameTap_) deltaTime = frameTap_->FrameTime(frame, deltaTime);
    const int steps = time_.BeginFrame(deltaTime);
    routines_.SetClock(time_.frameCount(), time_.time());

    for (EngineSystem* system : systems_) system->PollInput(frame, options_.screenSize);
    if (frameTap_) frameTap_->FrameInput(frame, deltaTime, *this);
    for (EngineSystem* system : systems_) system->BeginInputFrame();

    for (int i = 0; i < steps; ++i) {
        time_.BeginFixedStep();
        scene_.CallFixedUpdate();
        for (EngineSystem* system : systems_) system->PhysicsStep(time_.fixedDeltaTime());
        routines_.ResumeFixedStep();
        time_.EndFixedStep();
    }

    scene_.RunPendingStarts();
    scene_.CallUpdate();

    routines_.ResumeFrame();

    const float dt = time_.deltaTime();
    for (EngineSystem* system : systems_) system->Animate(dt);
    scene_.CallLateUpdate();

    for (EngineSystem* system : systems_) system->Navigate(dt);

    for (EngineSystem* system : systems_) system->Render();
    for (EngineSystem* system : systems_) system->DeliverVisibility();

    scene_.FlushDestroyed();
    if (sceneLoadRequested_) ReloadScene();

    current = outer ? outer : this;
}

}  // namespace platform
