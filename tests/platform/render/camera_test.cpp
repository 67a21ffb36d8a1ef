// The camera's conversions between world, viewport and screen, checked against the geometry
// of a pinhole camera at the centre, the corners and the edges of the picture.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace {

using platform::Camera;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

// Compares component by component, so the distance between the points may reach about 1.7 times
// the tolerance. The checks are non-fatal: a wrong x still lets y and z be reported, with `what`
// naming the case.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class CameraTest : public test::EngineTest {
protected:
    // The default tag makes the camera a candidate for Camera::main(); a test that wants another
    // kind passes its own tag. The component lives on the object created here, so callers keep a
    // plain pointer and don't delete it.
    Camera* MakeCamera(const Vector3& position, const Vector3& eulerDegrees, const char* tag = Camera::kMainCameraTag) {
        GameObject* object = GameObject::Create("Camera");
        object->SetTag(tag);
        object->transform()->SetPosition(position);
        object->transform()->SetEulerAngles(eulerDegrees);
        return object->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, RaysLeaveThroughTheCentreCornersAndEdgesOfTheView) {
    engine.SetScreenSize({960, 540});  // landscape: the horizontal angle is the wider one
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    // Half of the 60 degrees lies on either side of the axis, so at depth 1 the view reaches tan
    // 30 = 0.577 up and down, and 0.577 * 960 / 540 = 1.026 left and right.
    const float halfHeight = std::tan(30 * platform::kDeg2Rad);  // a 60 degree vertical view
    const float halfWidth = halfHeight * 960 / 540;
    // Pixel 0, 0 is the bottom-left corner and y grows upwards. Pixel x 240 is a quarter of the
    // width, halfway from the centre to the left edge, hence -halfWidth / 2.
    const struct {
        Vector2 pixels;
        Vector2 slope;  // x and y of the direction per unit of depth
    } cases[] = {
        {{480, 270}, {0, 0}},
        {{0, 0}, {-halfWidth, -halfHeight}},
        {{960, 540}, {halfWidth, halfHeight}},
        {{0, 540}, {-halfWidth, halfHeight}},
        {{960, 0}, {halfWidth, -halfHeight}},
        {{480, 540}, {0, halfHeight}},
        {{240, 270}, {-halfWidth / 2, 0}},
    };
    for (const auto& c : cases) {
        const platform::Ray ray = camera->ScreenPointToRay(c.pixels);
        const std::string at = "pixel " + std::to_string(c.pixels.x) + ", " + std::to_string(c.pixels.y);
        // The camera sits unrotated at the origin, so slopes in camera space are world directions
        // as they stand. The ray's direction has unit length, so the expected one is normalized.
        ExpectNear(ray.direction, glm::normalize(Vector3(c.slope, 1)), 1e-5f, at);
        // Not normalized here: the origin lies at depth nearClipPlane, not at that distance from
        // the eye. Through a corner it is about 1.54 times as far away.
        ExpectNear(ray.origin, Vector3(c.slope, 1) * camera->nearClipPlane(), 1e-5f, at + " starts on the near plane");
        const platform::Ray same = camera->ViewportPointToRay(c.pixels / Vector2(960, 540));
        ExpectNear(same.direction, ray.direction, 1e-6f, at + " through the viewport");
    }
}

TEST_F(CameraTest, WorldPointsRoundTripThroughScreenAndRay) {
    // The game's view: above and behind the runner, pitched down, turned a little.
    Camera* camera = MakeCamera({2, 10, -12}, {30, 15, 0});
    // The third number given to ViewportToWorldPoint is a depth, so the last two points lie 50 and
    // 7 units deep on the very corners of the view.
    const Vector3 points[] = {
        {0, 0, 0}, {5, -3, 20}, {-8, 1, 40}, {3, 12, 0.5f},
        camera->ViewportToWorldPoint({0, 1, 50}),  // top-left corner of the view
        camera->ViewportToWorldPoint({1, 0, 7}),   // bottom-right corner
    };
    for (const Vector3& world : points) {
        const std::string what = "point " + std::to_string(world.x) + ", " + std::to_string(world.y) + ", " +
                                 std::to_string(world.z);
        const Vector3 screen = camera->WorldToScreenPoint(world);
        // Fatal, because the way back divides out the perspective by depth and means nothing for a
        // point at or behind the eye.
        ASSERT_GT(screen.z, 0) << what << " is in front of the camera";
        ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-3f, what + " back from the screen");

        const platform::Ray ray = camera->ScreenPointToRay({screen.x, screen.y});
        // With a unit direction, the dot product is the distance along the ray to the spot nearest
        // the point. That spot equals the point just when the ray passes through it.
        const float along = glm::dot(world - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), world, 1e-3f, what + " lies on the ray through its pixel");

        // Turning the offset into the camera's axes leaves depth in z. The world origin is about
        // 15.7 from this eye but only about 14.6 deep, so a distance in screen.z would fail here.
        const Vector3 depth = camera->transform()->InverseTransformDirection(world - camera->transform()->position());
        EXPECT_NEAR(screen.z, depth.z, 1e-3f) << what << ": depth is along the forward axis";
    }
    // A ray meeting the plane z = camera z + 40, as a diamond's flight target is found.
    const Vector3 target{4, 3, camera->transform()->position().z + 40};
    const Vector3 screen = camera->WorldToScreenPoint(target);
    const platform::Ray ray = camera->ScreenPointToRay({screen.x, screen.y});
    float enter = 0;
    // The plane passes through the target and faces back towards the camera. Raycast writes the
    // distance along the ray into `enter`, which GetPoint then turns into the hit.
    ASSERT_TRUE(platform::Plane({0, 0, -1}, target).Raycast(ray, enter));
    ExpectNear(ray.GetPoint(enter), target, 1e-3f, "plane hit");
}

TEST_F(CameraTest, MatricesProjectLikeTheConversionsAndSpanTheClipRange) {
    engine.SetScreenSize({540, 960});
    Camera* camera = MakeCamera({1, 2, 3}, {10, -40, 5});
    camera->SetClipPlanes(0.5f, 200);
    const platform::Matrix4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    // NAN marks a depth between the planes, where ndc z isn't checked. It doesn't grow evenly with
    // depth: at 30 of 0.5..200 it is already about 0.97.
    const struct {
        Vector3 viewport;  // x, y 0..1 and depth
        float ndcZ;
    } cases[] = {{{0.5f, 0.5f, 0.5f}, -1}, {{0, 1, 200}, 1}, {{1, 0, 0.5f}, -1}, {{0.25f, 0.8f, 30}, NAN}};
    for (const auto& c : cases) {
        const Vector3 world = camera->ViewportToWorldPoint(c.viewport);
        // The 1 in w makes this a point, so the camera's position counts as well as its rotation.
        const Vector4 clip = viewProjection * Vector4(world, 1);
        const Vector3 ndc = Vector3(clip) / clip.w;
        EXPECT_NEAR(clip.w, c.viewport.z, 1e-3f) << "clip w is the depth";
        // Maps -1..1 to the viewport's 0..1; viewport x 0.25, for example, comes from ndc x -0.5.
        EXPECT_NEAR((ndc.x + 1) / 2, c.viewport.x, 1e-4f);
        EXPECT_NEAR((ndc.y + 1) / 2, c.viewport.y, 1e-4f);
        if (!std::isnan(c.ndcZ)) {
            EXPECT_NEAR(ndc.z, c.ndcZ, 1e-4f) << "near plane -1, far plane +1";
        }
    }
    // Five units ahead must come out as z = +5, not the -5 of the usual OpenGL eye space; the
    // projection has to match, as the clip w check above shows.
    ExpectNear(Vector3(camera->worldToCameraMatrix() * Vector4(camera->transform()->position() +
                                                                      camera->transform()->forward() * 5.0f, 1)),
               {0, 0, 5}, 1e-4f, "camera space looks along +z");
}

// A jolt moves the eye the picture is drawn from along the camera's own axes; the camera, its
// rays and its conversions stay put.
TEST_F(CameraTest, AViewJoltMovesThePictureNotTheCamera) {
    Camera* camera = MakeCamera({1, 2, 3}, {0, 90, 0});  // looking along +x: right is -z
    const Vector3 point(10, 2, 3);
    // Taken before the jolt, to be compared with the same conversion after it.
    const Vector3 screen = camera->WorldToScreenPoint(point);
    camera->SetViewJolt({0.5f, -0.25f, 0});
    const platform::CameraView view = platform::ViewOf(*camera, platform::RenderSettingsState{});
    // Right is -z and up is +y, so 0.5 right takes z from 3 to 2.5 and 0.25 down takes y from 2 to
    // 1.75.
    EXPECT_NEAR(glm::distance(view.position, Vector3(1, 1.75f, 2.5f)), 0, 1e-5f);
    // The point lies straight ahead of the unjolted camera, so its whole x and y here come from
    // the jolt, with the signs reversed.
    const Vector4 seen = view.view * Vector4(point, 1);
    EXPECT_NEAR(seen.x, -0.5f, 1e-5f) << "the point shifts the other way in the picture";
    EXPECT_NEAR(seen.y, 0.25f, 1e-5f);
    EXPECT_EQ(camera->transform()->position(), Vector3(1, 2, 3));
    // Exact equality: the jolt must not enter this calculation at all, not even as a rounding
    // difference.
    EXPECT_EQ(camera->WorldToScreenPoint(point), screen);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* side = MakeCamera({0, 0, 0}, {0, 0, 0}, "Untagged");
    EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is not the main one";
    Camera* first = MakeCamera({0, 0, 0}, {0, 0, 0});
    Camera* second = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    // Switching off the whole object takes its camera out just as disabling the component does.
    // The side camera is still enabled, but its tag keeps it from becoming main.
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    first->SetEnabled(true);
    EXPECT_EQ(Camera::main(), first);
    // The list ignores tags but leaves out the second camera, whose object is still inactive.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{side, first}));
}

TEST_F(CameraTest, BadSettingsInContentAreReportedAndReplaced) {
    // Must exist before LoadContent, whose messages it collects.
    test::LogCapture log;
    platform::ContentDocuments documents;
    documents.scene.file = "scene.json";
    documents.scene.json = platform::Json::parse(R"({"objects": [{"name": "Main Camera", "tag": "MainCamera",
        "components": [{"type": "Camera", "fields": {"fieldOfView": 0, "nearClipPlane": 5, "farClipPlane": 1,
                                                      "depthTextureMode": "Depth"}}]}]})");
    std::string error;
    // Bad values don't fail the load; the scene comes up with replacements and the log tells of
    // them.
    ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fieldOfView(), 60);
    // 5 and 1 are wrong only as a pair, near beyond far, and both are replaced together.
    EXPECT_EQ(camera->nearClipPlane(), 0.3f);
    EXPECT_EQ(camera->farClipPlane(), 1000);
    // A good field next to bad ones keeps the value from the content.
    EXPECT_EQ(camera->depthTextureMode(), platform::DepthTextureMode::Depth);
    EXPECT_TRUE(log.Contains("Main Camera: Camera fieldOfView 0 is outside 0..180 degrees")) << log.Text();
    EXPECT_TRUE(log.Contains("Main Camera: Camera clip planes 5..1")) << log.Text();
}

}  // namespace
