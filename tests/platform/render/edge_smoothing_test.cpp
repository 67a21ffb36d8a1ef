// Smooth edges: the edge measure on pictures made by hand, and a 540x960 offscreen picture of
// a small scene drawn with each way of antialiasing. A picture drawn with one sample a pixel
// has almost no mixed pixels on its strong edges; multisampled or post-processed, at least a
// quarter of them are.
#include <gtest/gtest.h>

#include <vector>

#include "gl_fixture.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/edge_measure.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"

namespace {

using platform::Antialiasing;
using platform::Color;
using platform::GameObject;
using platform::Vector3;

// A grey picture of the size with one column per value, each running down the whole height.
std::vector<uint8_t> Columns(const std::vector<uint8_t>& values, int height) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (const uint8_t v : values) rgb.insert(rgb.end(), {v, v, v});
    }
    return rgb;
}

TEST(EdgeMeasure, CountsStrongEdgesAndTheMixedPixelsOnThem) {
    struct Case {
        const char* what;
        std::vector<uint8_t> columns;
        size_t strongPerRow, mixedPerRow;
    } cases[] = {
        {"a hard step: both sides strong, neither mixed", {0, 0, 0, 255, 255, 255}, 2, 0},
        {"a step through a half-way pixel: only that one is strong", {0, 0, 0, 128, 255, 255, 255}, 3, 1},
        {"a pixel 10 % of the way is not mixed", {0, 0, 0, 26, 255, 255, 255}, 2, 0},
        {"a change of less than 80 is no strong edge", {100, 100, 100, 179, 179, 179}, 0, 0},
    };
    for (const Case& c : cases) {
        const int width = static_cast<int>(c.columns.size()), height = 5;
        const platform::EdgeMeasure m = platform::MeasureEdges(Columns(c.columns, height).data(), width, height, 3);
        // The outermost rows and columns have no full neighbourhood.
        EXPECT_EQ(m.strongEdges, c.strongPerRow * (height - 2)) << c.what;
        EXPECT_EQ(m.mixed, c.mixedPerRow * (height - 2)) << c.what;
    }
}

class EdgeSmoothing : public test::EngineTest {
protected:
    static constexpr int kWidth = 540, kHeight = 960;

    // The picture of the scene, drawn offscreen with the given antialiasing.
    platform::Pixels Draw(Antialiasing mode) {
        std::string why, error;
        platform::Window* window = test::SharedGlWindow(why);
        if (!window) return {};
        engine.SetScreenSize({kWidth, kHeight});
        auto renderer = platform::GlRenderer::Create(window->dialect(), error);
        EXPECT_TRUE(renderer) << error;
        if (!renderer) return {};
        renderer->SetAntialiasing(mode);
        platform::RenderSystem::Current().SetBackend(std::move(renderer));
        auto target = platform::RenderTarget::Create(kWidth, kHeight, error);
        EXPECT_TRUE(target) << error;
        if (!target) return {};
        target->Bind();
        Frames(1);
        platform::Pixels pixels = target->Read();
        platform::RenderSystem::Current().SetBackend(nullptr);
        return pixels;
    }

    // Turned boxes and balls in red, blue and dark grey over a pale ground under a pale sky:
    // edges at every slope, as a course has them.
    void BuildScene() {
        GameObject* eye = GameObject::Create("Camera");
        eye->SetTag(platform::Camera::kMainCameraTag);
        eye->AddComponent<platform::Camera>();
        eye->transform()->SetPosition({0, 4, -6});
        eye->transform()->SetLocalRotation(platform::Quaternion(Vector3(glm::radians(20.0f), 0, 0)));
        platform::RenderSettings::SetFogColor(Color(0.66f, 0.85f, 0.92f, 1));
        Add("box", {0, -1, 40}, {30, 2, 80}, 0, Color(0.957f, 0.945f, 0.918f, 1));
        const Color colors[] = {{0.92f, 0.34f, 0.34f, 1}, {0.18f, 0.5f, 0.93f, 1}, {0.2f, 0.22f, 0.27f, 1}};
        for (int i = 0; i < 12; ++i) {
            const float x = -6.0f + static_cast<float>(i % 4) * 4.0f, z = 8.0f + static_cast<float>(i / 4) * 7.0f;
            Add(i % 3 == 1 ? "sphere" : "box", {x, 1, z}, {1.6f, 2.2f, 1.6f}, 17.0f + 23.0f * static_cast<float>(i),
                colors[i % 3]);
        }
    }

private:
    void Add(const char* mesh, const Vector3& at, const Vector3& scale, float yawDegrees, const Color& color) {
        GameObject* object = GameObject::Create(mesh);
        object->transform()->SetPosition(at);
        object->transform()->SetLocalScale(scale);
        object->transform()->SetLocalRotation(platform::Quaternion(Vector3(0, glm::radians(yawDegrees), 0)));
        auto* renderer = object->AddComponent<platform::MeshRenderer>();
        renderer->SetMesh(platform::FindPrimitiveMesh(mesh));
        renderer->SetSharedMaterial(std::make_shared<platform::Material>("Solid", color));
    }
};

TEST_F(EdgeSmoothing, AQuarterOfTheStrongEdgesAreMixedWhenSmoothedAndFewWhenNot) {
    std::string why;
    if (!test::SharedGlWindow(why)) GTEST_SKIP() << "no OpenGL context can be made here: " << why;
    BuildScene();
    const struct {
        Antialiasing mode;
        const char* what;
        double low, high;  // the mixed share expected
    } cases[] = {
        {Antialiasing::None, "one sample a pixel", 0.0, 0.15},
        {Antialiasing::Multisample, "multisampled and resolved", 0.25, 1.0},
        {Antialiasing::PostProcess, "through the post-process pass", 0.25, 1.0},
    };
    for (const auto& c : cases) {
        const platform::Pixels pixels = Draw(c.mode);
        ASSERT_EQ(pixels.width, kWidth) << c.what;
        const platform::EdgeMeasure m = platform::MeasureEdges(pixels.rgba.data(), pixels.width, pixels.height, 4);
        EXPECT_GT(m.strongEdges, 2000u) << c.what << ": the scene has edges to measure";
        EXPECT_GE(m.MixedFraction(), c.low) << c.what;
        EXPECT_LE(m.MixedFraction(), c.high) << c.what;
        std::cout << c.what << ": " << m.mixed << " of " << m.strongEdges << " strong-edge pixels mixed\n";
    }
}

}  // namespace
