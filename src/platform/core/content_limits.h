#pragma once
// How much content the game takes: each a named limit far above what the game's own content
// needs (its largest template has 37 objects, its scene 161 and 310 components, its
// controllers one layer, its busiest frame clones under 2,000 objects), so that a damaged or
// runaway file is refused with its name and the limit instead of filling the memory or
// stalling for minutes.
#include <cstddef>

namespace platform {

inline constexpr std::size_t kMaxObjectsPerTemplate = 1000;
inline constexpr std::size_t kMaxComponentsPerTemplate = 4000;
inline constexpr std::size_t kMaxObjectsInScene = 10000;
inline constexpr std::size_t kMaxComponentsInScene = 40000;
// Objects that clones (Instantiate) may make in one frame.
inline constexpr std::size_t kMaxClonedObjectsPerFrame = 50000;
inline constexpr std::size_t kMaxLayersPerController = 16;

}  // namespace platform
