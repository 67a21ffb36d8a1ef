#pragma once
// The engine's rendering module: knows every renderer, light, world text and particle system
// of the scene, works out each frame which renderers some camera sees (and tells the ones
// that dropped out of view), and hands the frame to a backend to draw.
//
// Without a backend (headless runs, tests) nothing is drawn and no GL is touched, but the
// visibility work still runs, so objects that deactivate themselves when unseen still do.
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/draw_list.h"
#include "platform/render/ui_batch.h"

namespace platform {

class Camera;
class Light;
class ParticleSystem;
class Renderer;
class TextMesh;

struct RenderSettingsState {
    bool fog = true;
    Color fogColor{0.66f, 0.85f, 0.92f, 1};  // #A8D8EA, the first level's sky
    float fogStartDistance = 40;              // [Units: world units]
    float fogEndDistance = 160;               // [Units: world units]
    Color ambientLight{0.4f, 0.42f, 0.48f, 1};
    float groundLineX = 0;  // [Units: world units] see RenderSettings::SetGroundLineX
    float groundBands = 0.07f;  // see RenderSettings' fields
    float groundTint = 0;
    bool floor = false;
    float floorHeight = 0;  // [Units: world units]
    float floorShade = 0.8f;
    float floorFogLimit = 0.7f;
    Color rimOutlineColor{0.04f, 0.11f, 0.27f, 1};
    float rimOutlineWidth = 0;  // [Units: world units]
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int visibleRenderers = 0;
};

// Draws a frame. The GL one lives in gl_renderer.h.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Draw(const DrawList& frame, RenderStats& stats) = 0;
};

class RenderSystem final : public EngineSystem {
public:
    // The current engine's render system.
    static RenderSystem& Current();

    // Takes the backend that draws from now on; null goes back to drawing nothing.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend* backend() const { return backend_.get(); }
    // Hands the backend back to the caller, leaving none.
    std::unique_ptr<RenderBackend> TakeBackend() { return std::move(backend_); }

    RenderSettingsState& settings() { return settings_; }
    const RenderStats& stats() const { return stats_; }
    // The frame last handed to the backend (empty without one).
    const DrawList& lastFrame() const { return frame_; }

    void Add(Renderer* renderer);
    void Remove(Renderer* renderer);
    void Add(Light* light) { lights_.push_back(light); }
    void Remove(Light* light);
    void Add(TextMesh* text) { texts_.push_back(text); }
    void Remove(TextMesh* text);
    void Add(ParticleSystem* system) { particles_.push_back(system); }
    void Remove(ParticleSystem* system);
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    // Work out visibility and draw; called by the engine in its frame order.
    void Render() override;
    // OnBecameInvisible for the renderers that left every camera's view this frame.
    void DeliverVisibility() override;
    // A fresh scene starts from the default settings.
    void SceneUnloaded() override;

    // Whether visibility may be settled by a renderer's containing box (on unless a test
    // compares against the exact bounds alone).
    void SetContainingBoundsShortcut(bool on) { useContainingBounds_ = on; }

    // Builds the frame for the backend (public for tests and benchmarks).
    void BuildFrame(const std::vector<Camera*>& cameras);

private:
    void UpdateVisibility(const std::vector<Camera*>& cameras);
    void CollectShadows();
    LightingState Lighting() const;

    std::unique_ptr<RenderBackend> backend_;
    RenderSettingsState settings_;
    RenderStats stats_;
    DrawList frame_;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<TextMesh*> texts_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Ref<Renderer>> becameInvisible_;
    UiBatchBuilder ui_;
    bool useContainingBounds_ = true;
};

// The view of a camera as the backend needs it.
CameraView ViewOf(const Camera& camera, const RenderSettingsState& settings);

}  // namespace platform
