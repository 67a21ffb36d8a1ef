#pragma once
// The navigation library behind the surface and agent components: baking a walkable surface
// and moving a crowd of agents over it: Recast/Detour, in the native builds and on the page
// alike. Nothing outside platform/nav includes this header, and no library type appears in it.
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_settings.h"

namespace platform {

struct NavAgentParams {
    float radius = 0.5f;        // [Units: world units] [Limits: > 0]
    float height = 2.0f;        // [Units: world units] [Limits: > 0]
    float speed = 3.5f;         // [Units: world units/s] [Limits: >= 0]
    float acceleration = 8.0f;  // [Units: world units/s^2] [Limits: >= 0]
};

// Where an agent is and how it moves, as of the last Update.
struct NavAgentState {
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};  // [Units: world units/s]
    // Along the path to the end of the current move; infinite while the path's end is not
    // known yet, 0 when standing.
    float remainingDistance = 0;  // [Units: world units]
    bool moving = false;          // has a target it has not reached
};

class NavBackend {
public:
    using AgentId = int;
    static constexpr AgentId kNoAgent = -1;

    virtual ~NavBackend() = default;

    // Replaces the surface with one baked from `geometry`. Every agent is dropped: their ids
    // are no longer valid. On failure there is no surface and `error` says why.
    virtual bool Bake(const NavGeometry& geometry, const NavBakeSettings& settings, NavBakeStats& stats,
                      std::string& error) = 0;
    // Drops the surface and every agent.
    virtual void Clear() = 0;
    virtual bool hasSurface() const = 0;

    // The point of the surface nearest to `position` within the box of `halfExtents` around it.
    virtual bool NearestPoint(const Vector3& position, const Vector3& halfExtents, Vector3& onSurface) const = 0;

    // Adds an agent standing at the surface point nearest to `position` within `halfExtents`;
    // kNoAgent when there is none.
    virtual AgentId AddAgent(const Vector3& position, const Vector3& halfExtents, const NavAgentParams& params) = 0;
    virtual void RemoveAgent(AgentId agent) = 0;
    virtual void SetAgentParams(AgentId agent, const NavAgentParams& params) = 0;
    // Starts a move to `target`, a point on the surface (see NearestPoint). A target the agent
    // cannot reach takes it to the reachable point nearest to it.
    virtual void MoveTo(AgentId agent, const Vector3& target) = 0;
    // Brakes to a stand and stays there.
    virtual void Stand(AgentId agent) = 0;
    virtual NavAgentState agentState(AgentId agent) const = 0;

    // Moves every agent by `deltaTime` seconds, avoiding one another.
    virtual void Update(float deltaTime) = 0;
};

std::unique_ptr<NavBackend> CreateNavBackend();

}  // namespace platform
