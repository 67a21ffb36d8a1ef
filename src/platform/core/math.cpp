#include "platform/core/math.h"

#include <cmath>

namespace platform {
namespace {

float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    if (wrapped >= 360.0f) wrapped = 0;  // fmod of -tiny can round up to 360
    return wrapped;
}

}  // namespace

Quaternion Euler(float xDegrees, float yDegrees, float zDegrees) {
    const Quaternion yaw = glm::angleAxis(yDegrees * kDeg2Rad, axis::kUp);
    const Quaternion pitch = glm::angleAxis(xDegrees * kDeg2Rad, axis::kRight);
    const Quaternion roll = glm::angleAxis(zDegrees * kDeg2Rad, axis::kForward);
    return yaw * pitch * roll;
}

Vector3 ToEuler(const Quaternion& rotation) {
    const Quaternion q = glm::normalize(rotation);
    // Rows of the rotation matrix that isolate pitch first (R = Ry * Rx * Rz).
    const float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
    float pitch, yaw, roll;
    if (std::abs(sinPitch) > 0.99999f) {
        // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
        pitch = std::copysign(90.0f, sinPitch);
        yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        roll = 0;
    } else {
        pitch = std::asin(sinPitch) * kRad2Deg;
        yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    return {Wrap360(pitch), Wrap360(yaw), Wrap360(roll)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    if (glm::dot(forward, forward) < 1e-12f) return IdentityRotation();
    const Vector3 f = glm::normalize(forward);
    Vector3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Forward is parallel to up: any right vector perpendicular to forward will do.
        r = glm::cross(std::abs(f.x) < 0.9f ? axis::kRight : axis::kUp, f);
    }
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

Color Color::Lerp(const Color& from, const Color& to, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

}  // namespace platform
