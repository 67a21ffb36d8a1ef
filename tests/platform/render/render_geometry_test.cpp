// Geometry the renderer makes on the CPU: the primitives' faces and the canvas's triangles.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/mesh.h"
#include "platform/render/ui_batch.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace {

using platform::Image;
using platform::Vector2;
using platform::Vector3;

// Every primitive is closed and convex except the plane, quad and disc, so each face's
// winding must agree with its normal, and the normal must point away from the inside: a face
// wound the other way would be culled and leave a hole.
TEST(RenderMeshes, EveryFaceWindsWithItsNormalAndFacesOutwards) {
    for (const platform::Mesh* mesh : platform::PrimitiveMeshes()) {
        Vector3 inside(0);
        for (const Vector3& p : mesh->positions) inside += p / static_cast<float>(mesh->positions.size());
        ASSERT_EQ(mesh->indices.size() % 3, 0u) << mesh->name;
        for (size_t t = 0; t < mesh->indices.size(); t += 3) {
            const Vector3& a = mesh->positions[mesh->indices[t]];
            const Vector3& b = mesh->positions[mesh->indices[t + 1]];
            const Vector3& c = mesh->positions[mesh->indices[t + 2]];
            const Vector3 winding = glm::cross(b - a, c - a);
            if (glm::length(winding) < 1e-7f) continue;  // a sliver at a pole
            const Vector3 normal = mesh->normals[mesh->indices[t]];
            EXPECT_GT(glm::dot(winding, normal), 0) << mesh->name << " triangle " << t / 3;
            const Vector3 centre = (a + b + c) / 3.0f - inside;
            if (mesh->bounds.extents.x > 0 && mesh->bounds.extents.y > 0 && mesh->bounds.extents.z > 0) {
                EXPECT_GT(glm::dot(centre, normal), 0) << mesh->name << " triangle " << t / 3 << " faces inwards";
            }
        }
    }
}

TEST(RenderMeshes, ACoarseTwinFillsTheSameBoxAsItsShape) {
    for (const char* name : {"sphere", "capsule", "cylinder", "cone"}) {
        const platform::Mesh* mesh = platform::FindPrimitiveMesh(name);
        ASSERT_NE(mesh, nullptr) << name;
        ASSERT_NE(mesh->distant, nullptr) << name;
        EXPECT_LT(mesh->distant->indices.size(), mesh->indices.size()) << name;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(mesh->distant->bounds.extents[axis], mesh->bounds.extents[axis], 0.03f) << name << " axis " << axis;
        }
    }
    EXPECT_EQ(platform::FindPrimitiveMesh("box")->distant, nullptr);
    EXPECT_EQ(platform::FindPrimitiveMesh("cube"), platform::FindPrimitiveMesh("box"));
}

// A 100 x 100 element on a canvas of one unit per pixel.
class RenderUiBatch : public test::EngineTest {
protected:
    Image* MakeImage(const char* sprite) {
        platform::GameObject* canvas = platform::GameObject::Create("Canvas");
        canvas->AddComponent<platform::Canvas>();
        platform::GameObject* element = platform::GameObject::Create("Bar");
        element->transform()->SetParent(canvas->transform(), false);
        auto* rect = element->AddComponent<platform::RectTransform>();
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({100, 100});
        rect->SetAnchoredPosition({10, 20});
        Image* image = element->AddComponent<Image>();
        image->SetSprite(sprite);
        return image;
    }
    // The screen area the triangles cover, and their area-weighted centre.
    static std::pair<float, Vector2> Coverage(const std::vector<platform::UiVertex>& vertices) {
        float area = 0;
        Vector2 centre(0);
        for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
            const Vector2 a = vertices[i].position, b = vertices[i + 1].position, c = vertices[i + 2].position;
            const float triangle = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
            area += triangle;
            centre += (a + b + c) / 3.0f * triangle;
        }
        return {area, area > 0 ? centre / area : centre};
    }
};

// Radial fills go by angle, so only quarter turns are easy to check by area.
TEST_F(RenderUiBatch, AFilledImageCoversItsFillAmountOfItself) {
    const struct {
        Image::FillMethod method;
        int origin;
        float amount;
        bool knownCentre;
        Vector2 centre;  // where the filled part's middle lies
    } cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.5f, true, {35, 70}},     // from the left
        {Image::FillMethod::Horizontal, 1, 0.25f, true, {97.5f, 70}}, // from the right
        {Image::FillMethod::Vertical, 0, 0.5f, true, {60, 45}},       // from the bottom
        {Image::FillMethod::Radial90, 0, 1.0f, true, {60, 70}},       // the whole quarter turn
        {Image::FillMethod::Radial360, 2, 0.5f, true, {85, 70}},      // from the top, clockwise
        {Image::FillMethod::Radial360, 0, 0.25f, false, {}},
        {Image::FillMethod::Radial360, 0, 0.75f, false, {}},           // past three corners
        {Image::FillMethod::Radial180, 0, 0.5f, false, {}},
    };
    Image* image = MakeImage("");
    image->SetType(Image::Type::Filled);
    platform::UiBatchBuilder builder;
    for (const auto& c : cases) {
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        std::vector<platform::UiVertex> vertices;
        builder.Build(vertices);
        const auto [area, centre] = Coverage(vertices);
        const std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " + std::to_string(c.origin) +
                                 " amount " + std::to_string(c.amount);
        EXPECT_NEAR(area, 10000 * c.amount, 1) << what;
        if (c.knownCentre) {
            EXPECT_NEAR(centre.x, c.centre.x, 0.5f) << what;
            EXPECT_NEAR(centre.y, c.centre.y, 0.5f) << what;
        }
    }
}

TEST_F(RenderUiBatch, ARadialFillCounterClockwiseTakesTheOtherSide) {
    Image* image = MakeImage("");
    image->SetType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Radial360);
    image->SetFillOrigin(2);
    image->SetFillAmount(0.5f);
    image->SetFillClockwise(false);
    platform::UiBatchBuilder builder;
    std::vector<platform::UiVertex> vertices;
    builder.Build(vertices);
    EXPECT_NEAR(Coverage(vertices).second.x, 35, 0.5f) << "the left half, from the top";
}

TEST_F(RenderUiBatch, AnUnknownSpriteIsReportedOnceByObjectAndNameAndDrawnPlain) {
    test::LogCapture log;
    MakeImage("hart");
    platform::UiBatchBuilder builder;
    std::vector<platform::UiVertex> vertices;
    builder.Build(vertices);
    builder.Build(vertices);
    EXPECT_THAT(log.Text(), ::testing::HasSubstr("Canvas/Bar: Image sprite 'hart' is not one of: rounded, panel, pill"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_NEAR(Coverage(vertices).first, 2 * 10000, 1) << "two frames of a full rectangle";
}

}  // namespace
