#include "platform/nav/nav_system.h"

#include "platform/core/log.h"
#include "platform/nav/nav_backend.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"

namespace platform {

NavSystem::NavSystem() : backend_(CreateNavBackend()) {}

NavSystem::~NavSystem() = default;

bool NavSystem::Bake(const NavMeshSurface* owner, const NavGeometry& geometry, const NavBakeSettings& settings,
                     NavBakeStats& stats, std::string& error) {
    if (owner_ && owner && owner_ != owner) {
        Log::Warning(Concat("navigation surface on '", owner->gameObject()->Path(), "' replaces the one baked by '",
                            owner_->gameObject()->Path(), "'"));
    }
    for (NavMeshAgent* agent : agents_) agent->LoseSurface();
    owner_ = nullptr;
    if (!backend_->Bake(geometry, settings, stats, error)) return false;
    owner_ = owner;
    for (NavMeshAgent* agent : agents_) agent->Place(*backend_);
    return true;
}

void NavSystem::RemoveSurface(const NavMeshSurface* owner) {
    if (owner != owner_ || !backend_->hasSurface()) return;
    for (NavMeshAgent* agent : agents_) agent->LoseSurface();
    backend_->Clear();
    owner_ = nullptr;
}

bool NavSystem::hasSurface() const { return backend_->hasSurface(); }

bool NavSystem::SamplePosition(const Vector3& position, Vector3& onSurface, float maxDistance) const {
    // Small boxes first: the usual target stands on the surface or just above it, and a big
    // box could prefer a floor below that is nearer in a straight line.
    for (float reach = 2.0f;; reach *= 4.0f) {
        const float half = reach < maxDistance ? reach : maxDistance;
        if (backend_->NearestPoint(position, Vector3(half), onSurface)) return true;
        if (half >= maxDistance) return false;
    }
}

void NavSystem::Navigate(float deltaTime) {
    if (!backend_->hasSurface()) return;
    for (NavMeshAgent* agent : agents_) agent->BeforeStep(*backend_);
    backend_->Update(deltaTime);
    for (NavMeshAgent* agent : agents_) agent->AfterStep(*backend_, deltaTime);
}

void NavSystem::SceneUnloaded() {
    // The agents of the old scene are gone; none may linger as an obstacle for the new one.
    for (NavMeshAgent* agent : agents_) agent->LoseSurface();
    backend_->Clear();
    owner_ = nullptr;
}

void NavSystem::Register(NavMeshAgent* agent) {
    agent->systemSlot_ = agents_.size();
    agents_.push_back(agent);
}

void NavSystem::Unregister(NavMeshAgent* agent) {
    const size_t slot = agent->systemSlot_;
    if (slot >= agents_.size() || agents_[slot] != agent) return;
    agents_[slot] = agents_.back();
    agents_[slot]->systemSlot_ = slot;
    agents_.pop_back();
}

}  // namespace platform
