#pragma once
// A perspective camera: the eye the scene is seen through, and the conversions between the
// world, the viewport and the screen that picking and screen-anchored effects need.
//
// The camera sits at its object's position and looks along the object's +z, with +y up and
// +x to the right of the picture, the game's own axes; the object's scale is ignored.
// Coordinate spaces:
//   screen    pixels, (0, 0) at the bottom-left corner, Engine::screenSize() at the top-right
//   viewport  (0, 0) bottom-left to (1, 1) top-right
//   depth     the z of a screen or viewport point: world units in front of the camera,
//             measured along its forward axis (not the straight-line distance)
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/ray.h"

namespace platform {

enum class DepthTextureMode { None, Depth, DepthNormals };

template <>
struct EnumNames<DepthTextureMode> {
    static constexpr const char* names[] = {"None", "Depth", "DepthNormals"};
};

class Camera final : public Component {
public:
    // The tag that marks the camera the game looks through.
    static constexpr const char* kMainCameraTag = "MainCamera";

    // The first enabled camera, on an active object of the current scene, whose object is
    // tagged "MainCamera" (earliest enabled first); null when there is none.
    static Camera* main();
    // Every enabled camera on an active object of the current scene, in the order they were enabled.
    static std::vector<Camera*> allCameras();

    // Vertical angle of view. [Units: degrees] [Limits: 0 < value < 180]
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    // Distances to the clip planes along the forward axis.
    // [Units: world units] [Limits: 0 < near < far]
    float nearClipPlane() const { return nearClipPlane_; }
    float farClipPlane() const { return farClipPlane_; }
    void SetClipPlanes(float nearDistance, float farDistance);
    // Width over height of the screen (1 for a screen with no height).
    float aspect() const;
    // What clears the picture before the scene is drawn (the sky).
    const Color& backgroundColor() const { return backgroundColor_; }
    // Whether the renderer keeps a depth texture of this camera's view for materials to sample.
    DepthTextureMode depthTextureMode() const { return depthTextureMode_; }
    void SetDepthTextureMode(DepthTextureMode mode) { depthTextureMode_ = mode; }

    // A jolt of the picture alone (a shake, a kick): the view is drawn from the camera moved by
    // this much along its own right, up and forward axes, while the camera stays where it is, so
    // picking, the conversions below and what counts as seen keep to the camera itself.
    // [Units: world units]
    const Vector3& viewJolt() const { return viewJolt_; }
    void SetViewJolt(const Vector3& jolt) { viewJolt_ = jolt; }

    // World to camera space: the camera at the origin, x right, y up, z forward (depth). Unlike
    // OpenGL's eye space, z is not flipped: depth grows away from the camera.
    Matrix4 worldToCameraMatrix() const;
    // Camera space to clip space. After the divide by w, x and y run from -1 at the left and
    // bottom edges to +1 at the right and top, and z from -1 at the near plane to +1 at the far
    // plane, which is the range OpenGL clips to. Clip w is the depth.
    Matrix4 projectionMatrix() const;

    // The ray from the near plane through a point of the screen (pixels) or viewport (0..1),
    // away from the camera.
    Ray ScreenPointToRay(Vector2 pixels) const;
    Ray ViewportPointToRay(Vector2 viewport) const;

    // Where a world point lands: x, y on the screen (pixels) or viewport (0..1), z its depth.
    // Points behind the camera have a negative depth and their x, y mirrored through the centre.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // The world point at screen (pixels) or viewport (0..1) x, y and depth z.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;

    void Fields(FieldVisitor& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Half the extent of the view at depth 1: tan(fov / 2) times the aspect, and tan(fov / 2).
    Vector2 HalfExtentAtUnitDepth() const;
    void RejectBadSettings();

    float fieldOfView_ = 60;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000;
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 1};
    DepthTextureMode depthTextureMode_ = DepthTextureMode::None;
    Vector3 viewJolt_{0, 0, 0};
};

}  // namespace platform
