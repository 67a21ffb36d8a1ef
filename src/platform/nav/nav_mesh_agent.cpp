#include "platform/nav/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/nav/nav_backend.h"
#include "platform/nav/nav_system.h"

namespace platform {
namespace {

// A transform that moved further than this since the agent last put it was moved by someone
// else, and the agent follows it there.
constexpr float kMovedTolerance = 1e-3f;  // [Units: world units]
// Detour eases into the end of a path without ever quite reaching it; this close counts.
constexpr float kArrivalTolerance = 0.05f;  // [Units: world units]
// Getting no closer than this within kStallTime counts as no headway.
constexpr float kHeadway = 0.02f;   // [Units: world units]
constexpr float kStallTime = 0.5f;  // [Units: s]
// Below this the heading of the velocity is noise, so the agent keeps facing where it faced.
constexpr float kTurnMinSpeed = 0.1f;  // [Units: world units/s]

NavSystem* FindSystem() { return Engine::HasCurrent() ? Engine::Current().FindModule<NavSystem>() : nullptr; }

float YawOf(const Vector3& direction) { return std::atan2(direction.x, direction.z) * kRad2Deg; }

float WrapDegrees(float angle) {
    angle = std::fmod(angle + 180.0f, 360.0f);
    if (angle < 0) angle += 360.0f;
    return angle - 180.0f;
}

float Checked(const GameObject* object, const char* field, float value, float low, bool lowIncluded) {
    if (std::isfinite(value) && (value > low || (lowIncluded && value == low))) return value;
    const float fallback = lowIncluded ? low : low + 0.01f;
    Log::Error(Concat("NavMeshAgent on '", object->Path(), "': ", field, " ", value, " must be ",
                      lowIncluded ? "0 or more" : "above 0", "; using ", fallback));
    return fallback;
}

}  // namespace

REGISTER_COMPONENT(NavMeshAgent);

void NavMeshAgent::Fields(FieldVisitor& f) {
    f("speed", speed_);
    f("angularSpeed", angularSpeed_);
    f("acceleration", acceleration_);
    f("stoppingDistance", stoppingDistance_);
    f("radius", radius_);
    f("height", height_);
}

void NavMeshAgent::CheckFields() {
    const GameObject* object = gameObject();
    speed_ = Checked(object, "speed", speed_, 0, true);
    angularSpeed_ = Checked(object, "angularSpeed", angularSpeed_, 0, true);
    acceleration_ = Checked(object, "acceleration", acceleration_, 0, true);
    stoppingDistance_ = Checked(object, "stoppingDistance", stoppingDistance_, 0, true);
    radius_ = Checked(object, "radius", radius_, 0, false);
    height_ = Checked(object, "height", height_, 0, false);
}

void NavMeshAgent::OnEnable() {
    CheckFields();
    warned_ = false;
    attempted_ = false;
    NavSystem& system = Engine::Current().Module<NavSystem>();
    system.Register(this);
    registered_ = true;
    if (system.hasSurface()) Place(system.backend());
}

void NavMeshAgent::OnDisable() {
    NavSystem* system = FindSystem();
    if (system && registered_) {
        if (backendId_ != NavBackend::kNoAgent) system->backend().RemoveAgent(backendId_);
        system->Unregister(this);
    }
    registered_ = false;
    backendId_ = NavBackend::kNoAgent;
    velocity_ = Vector3(0);
}

bool NavMeshAgent::isOnNavMesh() const { return backendId_ != NavBackend::kNoAgent; }

void NavMeshAgent::Place(NavBackend& backend) {
    const Vector3 position = transform()->position();
    NavSystem* system = FindSystem();
    Vector3 onSurface;
    brakedSpeed_ = speed_;
    if (system && system->SamplePosition(position, onSurface)) {
        backendId_ = backend.AddAgent(onSurface, Vector3(0.01f), CurrentParams());
    }
    if (backendId_ == NavBackend::kNoAgent) {
        if (!attempted_ || lastAttempt_ != position) {
            Log::Warning(Concat("NavMeshAgent on '", gameObject()->Path(), "': no navigation surface within ",
                                NavSystem::kSearchReach, " m of (", position.x, ", ", position.y, ", ", position.z,
                                "); it stays off the surface"));
        }
        attempted_ = true;
        lastAttempt_ = position;
        return;
    }
    attempted_ = false;
    transform()->SetPosition(onSurface);
    placedAt_ = transform()->position();
    velocity_ = Vector3(0);
    arrived_ = false;
    if (hasDestination_) HeadForDestination(backend);
}

void NavMeshAgent::LoseSurface() {
    backendId_ = NavBackend::kNoAgent;
    attempted_ = false;
    velocity_ = Vector3(0);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    requested_ = target;
    hasDestination_ = true;
    NavSystem* system = FindSystem();
    if (!isActiveAndEnabled() || !system || backendId_ == NavBackend::kNoAgent) {
        WarnOnce(isActiveAndEnabled() ? "is not on a navigation surface" : "is not enabled");
        return false;
    }
    HeadForDestination(system->backend());
    return hasDestination_;
}

void NavMeshAgent::HeadForDestination(NavBackend& backend) {
    NavSystem* system = FindSystem();
    Vector3 onSurface;
    if (!system || !system->SamplePosition(requested_, onSurface)) {
        WarnOnce(Concat("has a destination (", requested_.x, ", ", requested_.y, ", ", requested_.z,
                        ") with no navigation surface within ", NavSystem::kSearchReach, " m"));
        hasDestination_ = false;
        backend.Stand(backendId_);
        return;
    }
    destination_ = onSurface;
    const bool standing = arrived_ || !backend.agentState(backendId_).moving;
    if (standing) {
        // Within the stopping distance already: stay put rather than start and stop again.
        if (glm::distance(transform()->position(), destination_) <= stoppingDistance_) {
            arrived_ = true;
            return;
        }
        closestYet_ = std::numeric_limits<float>::infinity();
        stalledFor_ = 0;
    }
    arrived_ = false;
    backend.MoveTo(backendId_, destination_);
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    arrived_ = false;
    NavSystem* system = FindSystem();
    if (system && backendId_ != NavBackend::kNoAgent) system->backend().Stand(backendId_);
}

bool NavMeshAgent::Warp(const Vector3& position) {
    NavSystem* system = FindSystem();
    if (!isActiveAndEnabled() || !system || !system->hasSurface()) {
        transform()->SetPosition(position);
        return false;
    }
    if (backendId_ != NavBackend::kNoAgent) system->backend().RemoveAgent(backendId_);
    backendId_ = NavBackend::kNoAgent;
    transform()->SetPosition(position);
    attempted_ = false;
    Place(system->backend());
    return backendId_ != NavBackend::kNoAgent;
}

void NavMeshAgent::BeforeStep(NavBackend& backend) {
    const Vector3 position = transform()->position();
    if (backendId_ == NavBackend::kNoAgent) {
        if (!attempted_ || position != lastAttempt_) Place(backend);
        return;
    }
    if (glm::distance(position, placedAt_) > kMovedTolerance) {
        backend.RemoveAgent(backendId_);
        backendId_ = NavBackend::kNoAgent;
        Place(backend);
    }
}

void NavMeshAgent::AfterStep(NavBackend& backend, float deltaTime) {
    if (backendId_ == NavBackend::kNoAgent) return;
    const NavAgentState state = backend.agentState(backendId_);
    if (hasPath() && HasArrived(state.remainingDistance, deltaTime)) {
        backend.Stand(backendId_);
        arrived_ = true;
    }
    velocity_ = state.velocity;
    remainingDistance_ = arrived_ ? glm::distance(state.position, destination_) : state.remainingDistance;
    Brake(backend, state.remainingDistance);
    if (state.position != placedAt_) {
        transform()->SetPosition(state.position);
        placedAt_ = transform()->position();
    }
    Turn(state.velocity, deltaTime);
}

// Targets on the rim of the surface (the nearest reachable point of an unreachable target, a
// destination beyond an edge) lie closer to the edge than Detour's avoidance lets an agent
// come, so an agent that is within its radius of the end and gains no more ground has arrived.
bool NavMeshAgent::HasArrived(float remaining, float deltaTime) {
    if (remaining <= std::max(stoppingDistance_, kArrivalTolerance)) return true;
    if (remaining < closestYet_ - kHeadway) {
        closestYet_ = remaining;
        stalledFor_ = 0;
        return false;
    }
    stalledFor_ += deltaTime;
    // Held off an edge, the agent's centre stops a radius from it, give or take rounding: the
    // tolerance keeps that from deciding whether it has arrived.
    return remaining <= radius_ + kArrivalTolerance && stalledFor_ >= kStallTime;
}

// Detour only eases off near the very end of a path; short of the stopping distance the agent
// slows down as its acceleration allows, so it stops there instead of sailing past.
void NavMeshAgent::Brake(NavBackend& backend, float remaining) {
    float allowed = speed_;
    if (stoppingDistance_ > 0 && hasPath() && std::isfinite(remaining)) {
        allowed = std::min(speed_, std::sqrt(2.0f * acceleration_ * std::max(0.0f, remaining - stoppingDistance_)));
    }
    if (allowed == brakedSpeed_) return;
    brakedSpeed_ = allowed;
    backend.SetAgentParams(backendId_, CurrentParams());
}

NavAgentParams NavMeshAgent::CurrentParams() const {
    return NavAgentParams{radius_, height_, std::min(speed_, brakedSpeed_), acceleration_};
}

void NavMeshAgent::Turn(const Vector3& velocity, float deltaTime) {
    const Vector3 heading(velocity.x, 0, velocity.z);
    if (glm::length(heading) < kTurnMinSpeed) return;
    const Vector3 forward = transform()->forward();
    const float current = std::fabs(forward.x) + std::fabs(forward.z) > 1e-6f ? YawOf(forward) : YawOf(heading);
    const float maxStep = angularSpeed_ * deltaTime;
    const float step = std::clamp(WrapDegrees(YawOf(heading) - current), -maxStep, maxStep);
    if (step == 0) return;
    transform()->SetRotation(glm::angleAxis(step * kDeg2Rad, axis::kUp) * transform()->rotation());
}

void NavMeshAgent::WarnOnce(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    Log::Warning(Concat("NavMeshAgent on '", gameObject()->Path(), "' ", what));
}

void NavMeshAgent::SyncParams() {
    CheckFields();
    brakedSpeed_ = speed_;
    NavSystem* system = FindSystem();
    if (system && backendId_ != NavBackend::kNoAgent) {
        system->backend().SetAgentParams(backendId_, CurrentParams());
    }
}

void NavMeshAgent::SetSpeed(float speed) {
    speed_ = speed;
    SyncParams();
}

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
    angularSpeed_ = degreesPerSecond;
    CheckFields();
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    acceleration_ = acceleration;
    SyncParams();
}

void NavMeshAgent::SetStoppingDistance(float distance) {
    stoppingDistance_ = distance;
    CheckFields();
}

void NavMeshAgent::SetRadius(float radius) {
    radius_ = radius;
    SyncParams();
}

void NavMeshAgent::SetHeight(float height) {
    height_ = height;
    SyncParams();
}

}  // namespace platform
