#pragma once
// The drag turn shared by the runner and the stand-alone drag turner. Each frame the finger's
// movement since the last frame picks a heading: moving it right turns right, left turns
// left, up straight ahead. A longer movement turns harder, a still finger keeps the heading.
#include "platform/core/math.h"

// The primary pointer on the main camera's viewport: (0, 0) bottom-left, (1, 1) top-right.
platform::Vector2 PointerViewportPosition();

// Degrees from screen-up (0, 1) to the direction u: positive when u points left (and for
// straight down, +180), negative when it points right, 0 for the zero vector.
float SignedAngleFromUp(platform::Vector2 u);

// Normalised linear interpolation the short way round, t clamped to 0..1.
platform::Quaternion Nlerp(const platform::Quaternion& from, const platform::Quaternion& to, float t);

// One frame with the pointer held: takes the anchor on the first frame of a hold, measures
// the finger's movement from the anchor, lets the anchor catch up by at most half a viewport
// and returns `rotation` turned toward the movement's heading, limited to +-maxYaw degrees
// of straight ahead.
platform::Quaternion DragTurn(platform::Vector2& startMouse, platform::Vector2& currentMouse, bool& holding,
                              const platform::Quaternion& rotation, float maxYaw);
