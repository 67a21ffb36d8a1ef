// Particle systems emit for their duration, at their rate and bursts, and keep what they
// emitted until it dies; a one-shot effect's lifetime is read from its duration.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/render/draw_list.h"
#include "platform/render/particle_system.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace {

using platform::ParticleSystem;

// Make sets up a system and starts it, then each test moves time on and reads counts, flags or the
// quads it would draw. Most timing goes through whole engine frames of 1/60 s, so checks sit a few
// frames to either side of a boundary. The gravity test steps the system itself, for finer control
// of the elapsed time.
class ParticleSystemTest : public test::EngineTest {
protected:
    ParticleSystem* Make(float duration, bool looping, float rate, std::vector<platform::ParticleBurst> bursts = {},
                         float lifetime = 100, int maxParticles = 1000) {
        platform::GameObject* object = platform::GameObject::Create("Effect");
        // Held inactive while it is set up, so that the duration, rate and bursts are all in place
        // when activation starts play and fires a burst at time 0.
        object->SetActive(false);
        ParticleSystem* system = object->AddComponent<ParticleSystem>();
        system->main().duration = duration;
        system->main().looping = looping;
        // The default of 100 s outlasts the frames run here, so a count is everything emitted,
        // with no deaths taken off.
        system->main().startLifetime = {lifetime};
        system->main().maxParticles = maxParticles;
        system->emission().rateOverTime = rate;
        system->emission().bursts = std::move(bursts);
        object->SetActive(true);  // plays on activation
        return system;
    }
};

TEST_F(ParticleSystemTest, AOneShotOfTwoSecondsStopsEmittingAfterTwoSeconds) {
    ParticleSystem* system = Make(2, false, 30, {}, 0.5f);
    Frames(117);  // 1.95 s
    EXPECT_TRUE(system->isEmitting());
    EXPECT_GT(system->particleCount(), 0);
    Frames(4);  // 2.0167 s
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->isPlaying()) << "its last particles still fly";
    Frames(40);  // longer than their 0.5 s life
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->isPlaying());
}

TEST_F(ParticleSystemTest, TheRateAndTheBurstsGiveTheCountsAskedFor) {
    ParticleSystem* system = Make(10, false, 20, {{0, 15}, {1, 5}});
    EXPECT_EQ(system->particleCount(), 15) << "a burst at time 0 goes off on activation";
    Frames(30);  // 0.5 s: 10 from the rate
    // 15 from the first burst and 20 x 0.5 = 10 from the rate; the margin of one allows for a
    // particle due right at a frame's edge.
    EXPECT_NEAR(system->particleCount(), 25, 1);
    Frames(36);  // 1.1 s: the second burst and 22 from the rate
    EXPECT_NEAR(system->particleCount(), 15 + 5 + 22, 1);
}

TEST_F(ParticleSystemTest, ALoopingSystemBurstsEveryCycleUpToItsMaximum) {
    ParticleSystem* system = Make(0.5f, true, 0, {{0, 10}}, 100, 35);
    // One frame past 0.5 s, so the second cycle has surely begun.
    Frames(31);  // 0.52 s: the cycles of 0 and 0.5 s
    EXPECT_EQ(system->particleCount(), 20);
    Frames(30);  // 1.02 s: and of 1.0 s
    EXPECT_EQ(system->particleCount(), 30);
    // 91 frames are 1.52 s, so a fourth burst is due at 1.5 s; it would make 40, but only 5 more
    // fit under the maximum of 35.
    Frames(30);
    EXPECT_EQ(system->particleCount(), 35) << "capped";
    EXPECT_TRUE(system->isEmitting());
}

TEST_F(ParticleSystemTest, ParticlesFallUnderGravityAndFadeThroughTheirColours) {
    ParticleSystem* system = Make(1, false, 0, {{0, 1}});
    // Activation has already fired the burst's one particle with the old start values; it must go,
    // or two quads would be collected.
    system->Clear();
    system->main().startSpeed = {0};
    system->main().startLifetime = {1};
    system->main().gravityModifier = 1;
    system->main().simulationSpace = platform::ParticleSimulationSpace::World;
    system->colorOverLifetime().enabled = true;
    system->colorOverLifetime().gradient = {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
    system->Emit(1);
    // 50 steps of 0.01 s make 0.5 s, half the particle's life, so alpha is halfway from 1 to 0.
    for (int i = 0; i < 50; ++i) system->Simulate(0.01f);
    std::vector<platform::WorldQuad> quads;
    platform::CameraView view;
    system->Collect(view, quads);
    ASSERT_EQ(quads.size(), 1u);
    // Half of g times t squared is about 1.23 down; stepping by 0.01 s can miss that by about
    // 0.025, which the tolerance covers.
    EXPECT_NEAR(quads[0].center.y, -9.81f * 0.5f * 0.5f * 0.5f, 0.03f);
    EXPECT_NEAR(quads[0].color.a, 0.5f, 1e-4f);
}

// A box emitter spreads its particles over the size it is given; one given a cone's radius
// instead says so and spreads them over that reach.
TEST_F(ParticleSystemTest, ABoxEmitsOverItsSize) {
    struct Case {
        const char* what;
        platform::Vector3 boxSize;
        float radius;
        float halfWidth;  // the x reach the particles must fill
        bool reported;
    };
    const Case cases[] = {
        {"its boxSize", {16, 1, 6}, 1, 8, false},
        {"a radius instead", {1, 1, 1}, 8, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        platform::GameObject* object = platform::GameObject::Create("Shower");
        object->SetActive(false);
        ParticleSystem* system = object->AddComponent<ParticleSystem>();
        system->main().startSpeed = {0};
        system->main().startLifetime = {100};
        system->shape().shapeType = platform::ParticleShapeType::Box;
        system->shape().boxSize = c.boxSize;
        system->shape().radius = c.radius;
        system->emission().rateOverTime = 0;
        system->emission().bursts = {{0, 400}};
        object->SetActive(true);
        std::vector<platform::WorldQuad> quads;
        system->Collect(platform::CameraView{}, quads);
        ASSERT_EQ(quads.size(), 400u);
        float widest = 0;
        for (const platform::WorldQuad& q : quads) widest = std::max(widest, std::abs(q.center.x));
        EXPECT_GT(widest, c.halfWidth * 0.9f);
        EXPECT_LE(widest, c.halfWidth);
        EXPECT_EQ(log.Text(platform::LogLevel::Error).find("sized by boxSize") != std::string::npos, c.reported)
            << log.Text();
        object->SetActive(false);
    }
}

}  // namespace
