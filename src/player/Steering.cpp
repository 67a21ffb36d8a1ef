/*
 * Turns pointer movement into a yaw for whoever calls DragTurn each frame. The pointer is read in
 * viewport fractions, its offset from the anchor gives a direction and a length, the direction
 * becomes a clamped yaw and the length decides how far the rotation blends toward it. The caller
 * owns the anchor, the pointer position and the holding flag, and must clear the flag between
 * holds, since nothing here does.
 */
#include "player/Steering.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/render/camera.h"

using platform::Quaternion;
using platform::Vector2;

Vector2 PointerViewportPosition() {
    const Vector2 pixels = platform::Input::pointerPosition();
    if (const platform::Camera* camera = platform::Camera::main()) {
        const platform::Vector3 viewport = camera->ScreenToViewportPoint({pixels.x, pixels.y, 0});
        return {viewport.x, viewport.y};
    }
    // Without a camera (a bare test scene) the viewport is the whole screen.
    const Vector2 screen = platform::Engine::Current().screenSize();
    return {screen.x > 0 ? pixels.x / screen.x : 0, screen.y > 0 ? pixels.y / screen.y : 0};
}

float SignedAngleFromUp(Vector2 u) {
    if (u.x == 0 && u.y == 0) return 0;
    // Rounding can push the dot of a unit vector just past 1, where acos returns NaN.
    const float cosine = std::clamp(glm::dot(Vector2(0, 1), u), -1.0f, 1.0f);
    const float magnitude = std::acos(cosine) * platform::kRad2Deg;
    return u.x <= 0 ? magnitude : -magnitude;
}

Quaternion Nlerp(const Quaternion& from, const Quaternion& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation; flipping the sign keeps the blend on
    // the shorter arc.
    const Quaternion target = glm::dot(from, to) < 0 ? -to : to;
    return glm::normalize(Quaternion(from.w + (target.w - from.w) * t, from.x + (target.x - from.x) * t,
                                     from.y + (target.y - from.y) * t, from.z + (target.z - from.z) * t));
}

namespace {
Vector2 MoveTowards(Vector2 from, Vector2 to, float maxStep) {
    const Vector2 gap = to - from;
    const float length = glm::length(gap);
    if (length <= maxStep || length == 0) return to;
    return from + gap / length * maxStep;
}
}  // namespace

Quaternion DragTurn(Vector2& startMouse, Vector2& currentMouse, bool& holding, const Quaternion& rotation,
                    float maxYaw) {
    if (!holding) {
        holding = true;
        startMouse = PointerViewportPosition();
    }
    currentMouse = PointerViewportPosition();
    const Vector2 moved = currentMouse - startMouse;
    const float d = glm::length(moved);
    const Vector2 u = d > 0.00001f ? moved / d : Vector2(0, 0);
    // The anchor nearly always lands on the finger, so the next frame measures only that
    // frame's movement; it trails behind only after a jump of more than half the screen.
    startMouse = MoveTowards(startMouse, currentMouse, 0.5f);
    const float theta = SignedAngleFromUp(u);
    // The sign flips because the angle is positive to the left: a move straight right gives theta
    // -90 and, with maxYaw 45, a yaw of +45.
    const float yaw = -std::clamp(theta, -maxYaw, maxYaw);
    // A move of 0.1 of the viewport blends 14% of the way; from about 0.71 on, the heading is
    // reached at once.
    const float k = std::min(1.4f * d, 1.0f);
    return Nlerp(rotation, platform::Euler(0, yaw, 0), k);
}
