#pragma once
// The light a frame is drawn with, kept in range: a level face in full sun reflects at most
// its own colour, so no surface colour at or below white can light up past white.
#include "platform/render/draw_list.h"

namespace platform {

// The light a face with unit normal `normal` receives from the sun and the sky, as the mesh
// shader computes it (the sky fades to 45 % for faces that look straight down).
Color LightReaching(const LightingState& lighting, const Vector3& normal);

// `lighting` with its sun and sky scaled down together, when a level face in full sun would
// receive more than 1 in any channel; their balance, and a dimmer light, are kept as they are.
LightingState BalanceLight(LightingState lighting);

}  // namespace platform
