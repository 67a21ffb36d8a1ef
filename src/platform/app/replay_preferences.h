#pragma once
// The saved values a replay starts from, in memory only: playing a run back must neither read
// nor change the player's own saved game.
#include <memory>
#include <vector>

#include "platform/store/preference_backend.h"

namespace platform {

// A session-only backend holding `entries`; Where() names it as the replay's.
std::unique_ptr<PreferenceBackend> ReplayPreferences(const std::vector<StoredEntry>& entries);

}  // namespace platform
