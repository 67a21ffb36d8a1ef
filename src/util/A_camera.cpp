// Between the screen and the world through the main camera.
#include "platform/core/ray.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "util/A.h"

namespace {

// Where the ray meets the plane of world z = z in front of its origin, or the zero vector.
platform::Vector3 OnPlaneOfZ(const platform::Ray& ray, float z) {
    const platform::Plane plane(platform::axis::kForward, platform::Vector3(0, 0, z));
    float enter = 0;
    return plane.Raycast(ray, enter) ? ray.GetPoint(enter) : platform::Vector3(0);
}

}  // namespace

platform::Vector3 A::ScreenToWorld(float x, float y, float z) {
    const platform::Camera* camera = platform::Camera::main();
    if (!camera) return platform::Vector3(0);
    return OnPlaneOfZ(camera->ScreenPointToRay({x, y}), z);
}

platform::Vector3 A::ViewportToWorld(float x, float y, float z) {
    const platform::Camera* camera = platform::Camera::main();
    if (!camera) return platform::Vector3(0);
    return OnPlaneOfZ(camera->ViewportPointToRay({x, y}), z);
}

platform::Vector2 A::GetWorldPositionOfCanvasElement(const platform::RectTransform* element) {
    const platform::Camera* camera = platform::Camera::main();
    if (!element || !camera) return {0, 0};
    const platform::Vector3 screen = element->transform()->position();
    platform::Vector3 world(0);
    if (!element->RaycastPlane(camera->ScreenPointToRay({screen.x, screen.y}), world)) return {0, 0};
    return {world.x, world.y};
}
