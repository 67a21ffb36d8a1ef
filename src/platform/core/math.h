#pragma once
// Vector and rotation types of the game's conventions: y up, +z forward, x right; angles at
// the game's surface are degrees. A yaw of psi faces (sin psi, 0, cos psi).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

namespace axis {
inline constexpr Vector3 kRight{1, 0, 0};
inline constexpr Vector3 kUp{0, 1, 0};
inline constexpr Vector3 kForward{0, 0, 1};
}  // namespace axis

inline Quaternion IdentityRotation() { return Quaternion(1, 0, 0, 0); }

// The product of two matrices whose bottom rows are (0, 0, 0, 1), as every transform's is;
// each entry sums its terms in the order the full product does, leaving out the zero terms,
// so it equals the full product entry for entry. Four-wide columns, whose arithmetic the
// compiler keeps in vector registers.
inline Matrix4 AffineProduct(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    for (int i = 0; i < 3; ++i) {
        out[i] = a[0] * b[i].x + a[1] * b[i].y + a[2] * b[i].z;
        out[i].w = 0;
    }
    out[3] = a[0] * b[3].x + a[1] * b[3].y + a[2] * b[3].z + a[3];
    return out;
}

// Rotation from Euler angles in degrees, applied roll (z) first, then pitch (x), then yaw (y).
// A positive pitch tips the forward axis down.
Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
inline Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

// The inverse of Euler(): angles in degrees, each in [0, 360).
Vector3 ToEuler(const Quaternion& rotation);

// Rotation that turns +z towards `forward` with +y as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = axis::kUp);

// sRGB colour with alpha, components 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1) : r(red), g(green), b(blue), a(alpha) {}

    friend bool operator==(const Color&, const Color&) = default;
    static Color Lerp(const Color& from, const Color& to, float t);
};

}  // namespace platform
