/*
 * Converts points and rays between world, viewport (0..1) and screen (pixel) space, and keeps the
 * list of enabled cameras. Screen conversions go through the viewport ones, which share
 * HalfExtentAtUnitDepth with the projection matrix, so they agree on the same field of view and
 * aspect. In point conversions z carries the depth along the camera's forward axis. The setters
 * and Awake check the field of view and clip planes, because the formulas divide by values derived
 * from them.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace platform {

REGISTER_COMPONENT(Camera);

namespace {

constexpr float kDefaultFieldOfView = 60;
constexpr float kDefaultNear = 0.3f;
constexpr float kDefaultFar = 1000;

// Enabled cameras in the order they were enabled; Camera::main() runs every frame a diamond
// flies, so it must not scan the whole scene.
std::vector<Ref<Camera>>& EnabledCameras() {
    // One list serves the whole process, so it may hold cameras of another engine or scene;
    // readers filter it with InCurrentScene.
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

bool InCurrentScene(const Camera* camera) {
    return Engine::HasCurrent() && camera->gameObject()->scene() == &Engine::Current().scene() &&
           camera->isActiveAndEnabled();
}

// Both ends are excluded: at 0 the half extent is zero and the projection divides by it, and at
// 180 the tangent has no finite value. A NaN fails both comparisons and is refused too.
bool ValidFieldOfView(float degrees) { return degrees > 0 && degrees < 180; }
bool ValidClipPlanes(float nearDistance, float farDistance) { return nearDistance > 0 && farDistance > nearDistance; }

Vector2 ScreenSize() {
    const Vector2 size = Engine::Current().screenSize();
    // At least one pixel each way, so a window of zero size cannot cause a division by zero in
    // aspect or ScreenToViewportPoint.
    return {std::max(size.x, 1.0f), std::max(size.y, 1.0f)};
}

}  // namespace

Camera* Camera::main() {
    for (const Ref<Camera>& camera : EnabledCameras()) {
        Camera* live = camera.get();
        // With several tagged cameras, the one enabled earliest wins.
        if (live && InCurrentScene(live) && live->gameObject()->CompareTag(kMainCameraTag)) return live;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras;
    for (const Ref<Camera>& camera : EnabledCameras()) {
        if (Camera* live = camera.get(); live && InCurrentScene(live)) cameras.push_back(live);
    }
    return cameras;
}

void Camera::SetFieldOfView(float degrees) {
    if (!ValidFieldOfView(degrees)) {
        Log::Error(Concat(gameObject() ? gameObject()->Path() : "camera", ": Camera fieldOfView ", degrees,
                          " is outside 0..180 degrees; keeping ", fieldOfView_));
        return;
    }
    fieldOfView_ = degrees;
}

void Camera::SetClipPlanes(float nearDistance, float farDistance) {
    if (!ValidClipPlanes(nearDistance, farDistance)) {
        Log::Error(Concat(gameObject() ? gameObject()->Path() : "camera", ": Camera clip planes ", nearDistance,
                          "..", farDistance, " need 0 < near < far; keeping ", nearClipPlane_, "..", farClipPlane_));
        return;
    }
    nearClipPlane_ = nearDistance;
    farClipPlane_ = farDistance;
}

float Camera::aspect() const {
    const Vector2 size = ScreenSize();
    return size.x / size.y;
}

Vector2 Camera::HalfExtentAtUnitDepth() const {
    // The field of view is vertical, and the width follows from the aspect. At 60 degrees and
    // 16:9, halfHeight is tan(30) = 0.577 and the half width about 1.026.
    const float halfHeight = std::tan(fieldOfView_ * 0.5f * kDeg2Rad);
    return {halfHeight * aspect(), halfHeight};
}

Matrix4 Camera::worldToCameraMatrix() const {
    // The conjugate is the inverse only for a unit quaternion, hence the normalize.
    const Quaternion inverseRotation = glm::conjugate(glm::normalize(transform()->rotation()));
    Matrix4 view = glm::mat4_cast(inverseRotation);
    // Moves the camera's position to the origin after rotation. No axis is flipped, so points in
    // front of the camera have positive z.
    view[3] = Vector4(inverseRotation * -transform()->position(), 1);
    return view;
}

Matrix4 Camera::projectionMatrix() const {
    const Vector2 half = HalfExtentAtUnitDepth();
    const float n = nearClipPlane_;
    const float f = farClipPlane_;
    Matrix4 projection(0.0f);  // glm is column-major: projection[column][row]
    projection[0][0] = 1 / half.x;
    projection[1][1] = 1 / half.y;
    // With the term in projection[3][2], this maps depth n to -1 and f to 1 after the divide by w.
    // For n = 1 and f = 3 the terms are 2 and -3: depth 1 gives (2 - 3) / 1 = -1, depth 3 gives (6
    // - 3) / 3 = 1.
    projection[2][2] = (f + n) / (f - n);
    projection[2][3] = 1;  // clip w = camera-space depth
    projection[3][2] = -2 * f * n / (f - n);
    return projection;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 local = glm::conjugate(glm::normalize(transform()->rotation())) * (world - transform()->position());
    const Vector2 half = HalfExtentAtUnitDepth();
    // A point in the camera's own plane has no image; keep the result finite.
    const float depth = std::abs(local.z) < 1e-12f ? 1e-12f : local.z;
    const float ndcX = local.x / (depth * half.x);
    const float ndcY = local.y / (depth * half.y);
    // The returned z is the true signed depth, not the adjusted one: a negative value means the
    // point lies behind the camera, where x and y come out mirrored.
    return {(ndcX + 1) * 0.5f, (ndcY + 1) * 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Vector2 half = HalfExtentAtUnitDepth();
    const float depth = viewport.z;
    // Undoes WorldToViewportPoint: with half.x = 1, viewport x 0.75 at depth 10 becomes 0.5 * 1 *
    // 10 = 5 units to the right. At depth 0 every point collapses onto the camera's position.
    const Vector3 local((viewport.x * 2 - 1) * half.x * depth, (viewport.y * 2 - 1) * half.y * depth, depth);
    return transform()->position() + glm::normalize(transform()->rotation()) * local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const Vector2 size = ScreenSize();
    return {screen.x / size.x, screen.y / size.y, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    const Vector2 size = ScreenSize();
    return {viewport.x * size.x, viewport.y * size.y, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector2 viewport) const {
    const Vector3 onNearPlane = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane_});
    // The direction runs from the camera through the point on the near plane; a near distance
    // above zero keeps the two apart, so it has a length.
    return Ray(onNearPlane, onNearPlane - transform()->position());
}

Ray Camera::ScreenPointToRay(Vector2 pixels) const {
    // The zero depth is a filler, since ViewportPointToRay puts in the near distance itself.
    const Vector3 viewport = ScreenToViewportPoint({pixels.x, pixels.y, 0});
    return ViewportPointToRay({viewport.x, viewport.y});
}

void Camera::Fields(FieldVisitor& f) {
    f("fieldOfView", fieldOfView_);
    f("nearClipPlane", nearClipPlane_);
    f("farClipPlane", farClipPlane_);
    f("backgroundColor", backgroundColor_);
    f("depthTextureMode", depthTextureMode_);
}

// Fields hands the members to the visitor directly, past the setters' checks, so Awake runs this
// to catch bad values.
void Camera::RejectBadSettings() {
    if (!ValidFieldOfView(fieldOfView_)) {
        Log::Error(Concat(gameObject()->Path(), ": Camera fieldOfView ", fieldOfView_,
                          " is outside 0..180 degrees; using ", kDefaultFieldOfView));
        fieldOfView_ = kDefaultFieldOfView;
    }
    if (!ValidClipPlanes(nearClipPlane_, farClipPlane_)) {
        Log::Error(Concat(gameObject()->Path(), ": Camera clip planes ", nearClipPlane_, "..", farClipPlane_,
                          " need 0 < nearClipPlane < farClipPlane; using ", kDefaultNear, "..", kDefaultFar));
        // Both planes are replaced together, since one kept value might not fit the other's
        // default: a near of 2000 would lie beyond a far of 1000.
        nearClipPlane_ = kDefaultNear;
        farClipPlane_ = kDefaultFar;
    }
}

void Camera::Awake() { RejectBadSettings(); }

void Camera::OnEnable() {
    auto& cameras = EnabledCameras();
    // Drop cameras destroyed without being disabled (an engine torn down mid-test).
    cameras.erase(std::remove_if(cameras.begin(), cameras.end(), [](const Ref<Camera>& c) { return !c; }),
                  cameras.end());
    // Appending puts a camera that is disabled and enabled again last in line for main().
    cameras.emplace_back(this);
}

void Camera::OnDisable() {
    auto& cameras = EnabledCameras();
    // Dead references go in the same pass.
    cameras.erase(std::remove_if(cameras.begin(), cameras.end(),
                                 [this](const Ref<Camera>& c) { return !c || c.get() == this; }),
                  cameras.end());
}

}  // namespace platform
