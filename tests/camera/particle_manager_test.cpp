// One-shot effects switch themselves off after their particle system's duration.
#include <gtest/gtest.h>

#include "camera/ParticleManager.h"
#include "camera/ParticleVar.h"
#include "platform/render/particle_system.h"
#include "support/engine_fixture.h"

namespace {

using platform::GameObject;

// Builds effects with a chosen duration and counts frames to see when they switch themselves off.
// The duration is set before any frame runs, so it is in place when the effect starts.
class OneShotEffect : public test::EngineTest {
protected:
    GameObject* Effect(float duration) {
        GameObject* effect = GameObject::Create("puff");
        effect->AddComponent<platform::ParticleSystem>()->main().duration = duration;
        effect->AddComponent<ParticleManager>();
        return effect;
    }
};

TEST_F(OneShotEffect, ActiveForItsDurationThenOffAndOnceShownAgainItStays) {
    GameObject* effect = Effect(2);
    // Made before frame 0, it starts in frame 0; 2 s of 1/60 s frames later is frame 120.
    Frames(120);
    EXPECT_TRUE(effect->activeSelf());
    Frames(1);
    EXPECT_FALSE(effect->activeSelf());
    effect->SetActive(true);
    // Twice the 120 frames of its duration, so a second switch-off would have shown by now.
    Frames(240);
    EXPECT_TRUE(effect->activeSelf()) << "the start runs once in the component's life";
}

TEST_F(OneShotEffect, DeactivatedEarlyItsSwitchOffNeverComes) {
    GameObject* effect = Effect(1);
    Frames(30);
    // Off and on again with no frame between: the deactivation alone must cancel the switch-off
    // due at frame 60, which the next 120 frames run well past.
    effect->SetActive(false);
    effect->SetActive(true);
    Frames(120);
    EXPECT_TRUE(effect->activeSelf());
}

TEST_F(OneShotEffect, ParticleVarHandlesWriteThroughToTheSystem) {
    auto* system = GameObject::Create("shower")->AddComponent<platform::ParticleSystem>();
    ParticleVar var(system);
    var.mainModule->duration = 3.5f;
    // Read back from the system itself, so a handle holding a copy would fail.
    EXPECT_FLOAT_EQ(system->main().duration, 3.5f);
    EXPECT_EQ(var.particleSystem.get(), system);
}

}  // namespace
