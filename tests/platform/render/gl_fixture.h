#pragma once
// Pixel tests: one hidden GL window for the whole test process (SDL's offscreen driver when
// there is no display), an engine whose frames are drawn by the GL renderer into an offscreen
// target of the engine's screen size, and the picture read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app/window.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_system.h"
#include "support/engine_fixture.h"

namespace test {

// The process's GL window, or null with the reason it could not be made.
inline platform::Window* SharedGlWindow(std::string& why) {
    static std::string failure;
    static std::unique_ptr<platform::Window> window = [] {
        platform::Window::UseOffscreenWithoutDisplay();
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        platform::WindowOptions options;
        options.width = 64;
        options.height = 64;
        options.hidden = true;
        options.vsync = false;
        return platform::Window::Open(options, failure);
    }();
    why = failure;
    return window.get();
}

class GlTest : public EngineTest {
protected:
    void SetUp() override {
        std::string why;
        if (!SharedGlWindow(why)) GTEST_SKIP() << "no OpenGL context can be made here: " << why;
        engine.SetScreenSize({kWidth, kHeight});
        std::string error;
        auto renderer = platform::GlRenderer::Create(SharedGlWindow(why)->dialect(), error);
        ASSERT_TRUE(renderer) << error;
        platform::RenderSystem::Current().SetBackend(std::move(renderer));
        target_ = platform::RenderTarget::Create(kWidth, kHeight, error);
        ASSERT_TRUE(target_) << error;
    }
    void TearDown() override { platform::RenderSystem::Current().SetBackend(nullptr); }

    // Runs a frame drawn into the offscreen target and returns the picture.
    platform::Pixels Draw() {
        target_->Bind();
        Frames(1);
        return target_->Read();
    }

    static constexpr int kWidth = 96;
    static constexpr int kHeight = 160;

private:
    std::unique_ptr<platform::RenderTarget> target_;
};

// Colours compared at 8 bits: within two steps per channel.
inline ::testing::AssertionResult NearColor(const platform::Color& actual, const platform::Color& expected,
                                            float tolerance = 2.5f / 255) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "colour (" << actual.r << ", " << actual.g << ", " << actual.b << ") is not ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

}  // namespace test
