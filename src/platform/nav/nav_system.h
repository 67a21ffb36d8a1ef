#pragma once
// The engine's navigation module: holds the baked surface and moves every enabled agent over
// it once a frame, after the updates (Engine::RunFrame's Navigate step). Surfaces and agents
// reach it through Engine::Module<NavSystem>().
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_settings.h"

namespace platform {

class NavBackend;
class NavMeshAgent;
class NavMeshSurface;

class NavSystem final : public EngineSystem {
public:
    NavSystem();
    ~NavSystem() override;

    // Replaces the surface with one baked from `geometry`; every enabled agent is placed on
    // the new one. On failure there is no surface and `error` says why.
    bool Bake(const NavMeshSurface* owner, const NavGeometry& geometry, const NavBakeSettings& settings,
              NavBakeStats& stats, std::string& error);
    // Drops the surface if `owner` baked it; agents stay where they are, off the surface.
    void RemoveSurface(const NavMeshSurface* owner);
    bool hasSurface() const;
    const NavMeshSurface* surfaceOwner() const { return owner_; }

    // The surface point nearest to `position`, searched in growing boxes up to `maxDistance`
    // away along each axis.
    bool SamplePosition(const Vector3& position, Vector3& onSurface, float maxDistance = kSearchReach) const;

    void Navigate(float deltaTime) override;
    void SceneUnloaded() override;

    // How far from a destination or an agent's object the surface is looked for.
    static constexpr float kSearchReach = 128.0f;  // [Units: world units]

private:
    friend class NavMeshAgent;
    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    NavBackend& backend() { return *backend_; }

    std::unique_ptr<NavBackend> backend_;
    std::vector<NavMeshAgent*> agents_;
    const NavMeshSurface* owner_ = nullptr;
};

}  // namespace platform
