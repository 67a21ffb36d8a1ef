#pragma once
// A fresh engine with assets made in memory, and a one-bone rig whose bone position shows
// which clips are playing and how they are mixed.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "support/frame_step.h"

namespace anim_test {

// An exact binary fraction, so accumulated frame times hit durations exactly.
inline constexpr float kStep = test::kExactStep;

// A clip that holds the bone at x = `x` for `length` seconds.
inline platform::Json HoldClip(float x, float length = 1, bool loop = true) {
    platform::Json clip = platform::Json::parse(R"({"bones": {"Bone": {"position": [[0, [0, 0, 0]]]}}})");
    clip["length"] = length;
    clip["loop"] = loop;
    clip["bones"]["Bone"]["position"][0][1][0] = x;
    return clip;
}

class AnimatorTest : public ::testing::Test {
protected:
    platform::AnimationLibrary& library() { return engine.Module<platform::AnimationSystem>().library(); }

    void AddClip(const std::string& name, const platform::Json& json) {
        std::string error;
        ASSERT_TRUE(library().AddClip(name, json, error)) << error;
    }
    void AddController(const std::string& name, const std::string& text) {
        std::string error;
        ASSERT_TRUE(library().AddController(name, platform::Json::parse(text), error)) << error;
    }

    // "rig" with the animator, its child "Bone" resting at x = 0.25.
    platform::Animator* MakeRig(const std::string& controller) {
        auto* root = platform::GameObject::Create("rig");
        bone = platform::GameObject::Create("Bone")->transform();
        bone->SetParent(root->transform(), false);
        bone->SetLocalPosition({0.25f, 0, 0});
        auto* animator = root->AddComponent<platform::Animator>();
        animator->SetController(controller);
        return animator;
    }

    void Frames(int count, float dt = kStep) { test::RunFrames(engine, count, dt); }
    float BoneX() const { return bone->localPosition().x; }

    platform::Engine engine;
    platform::Transform* bone = nullptr;
};

}  // namespace anim_test
