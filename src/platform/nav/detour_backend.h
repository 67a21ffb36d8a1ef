#pragma once
// The native navigation backend's own knobs, beyond the NavBackend interface.
#include <memory>

#include "platform/nav/nav_backend.h"

namespace platform {

// The Detour backend with the parking of still agents on (as CreateNavBackend makes it) or
// off. Parking leaves every agent's motion as it is, so the two can be run side by side.
std::unique_ptr<NavBackend> CreateDetourBackend(bool parkStillAgents);
// How many agents the backend keeps out of the crowd's update at the moment; 0 for a backend
// that parks none.
int ParkedAgentCount(const NavBackend& backend);

}  // namespace platform
