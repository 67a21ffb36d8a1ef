// The step's shortcuts against plain stepping: one scripted scene stepped both ways must leave
// Bullet with the same bits after every step and deliver the same events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "physics_test_support.h"

namespace {

using platform::GameObject;
using platform::Vector3;
using test::Journal;

// The fixture's scene helpers, for scenes built outside a fixture's engine.
struct Make : test::PhysicsTest {
    using test::PhysicsTest::Body;
    using test::PhysicsTest::Box;
    using test::PhysicsTest::Capsule;
    using test::PhysicsTest::Object;
    using test::PhysicsTest::Sphere;
};

struct Step {
    std::vector<uint32_t> bits;
    std::vector<std::string> events;
    std::vector<uint32_t> contacts;
};

// Keeps what every collision it hears says, as raw bits.
class CollisionBits : public platform::Component {
public:
    void OnCollisionEnter(const platform::Collision& collision) override {
        Put(collision.relativeVelocity);
        for (const platform::ContactPoint& contact : collision.contacts) {
            Put(contact.point);
            Put(contact.normal);
            Put(Vector3(contact.separation));
        }
    }
    static inline std::vector<uint32_t> bits;

private:
    static void Put(const Vector3& v) {
        for (int i = 0; i < 3; ++i) {
            uint32_t b = 0;
            std::memcpy(&b, &v[i], sizeof b);
            bits.push_back(b);
        }
    }
};

// A character as the game builds one: a kinematic root with a trigger capsule, and triggers on
// bones two and three levels down, so that the animation moves them on the body.
struct Character {
    GameObject* root = nullptr;
    GameObject* hips = nullptr;
    GameObject* head = nullptr;
};

Character MakeCharacter(const std::string& name, const Vector3& at) {
    Character c;
    c.root = Make::Object(name, at);
    Make::Capsule(c.root, 0.3f, 1.2f, /*trigger=*/true)->SetCenter({0, 0.72f, 0});
    Make::Body(c.root, /*kinematic=*/true);
    c.root->AddComponent<test::ContactRecorder>();
    c.root->AddComponent<CollisionBits>();
    GameObject* model = Make::Object(name + ".model", {0, 0, 0}, c.root->transform());
    c.hips = Make::Object(name + ".hips", {0, 0.9f, 0}, model->transform());
    Make::Capsule(c.hips, 0.22f, 0.7f, /*trigger=*/true);
    GameObject* chest = Make::Object(name + ".chest", {0, 0.3f, 0}, c.hips->transform());
    c.head = Make::Object(name + ".head", {0, 0.35f, 0}, chest->transform());
    Make::Sphere(c.head, 0.2f, /*trigger=*/true);
    c.head->AddComponent<test::ContactRecorder>();
    return c;
}

// Two characters (one walking through a trigger zone and stopping now and then, one standing
// and breathing), a dead one falling as a dynamic body onto the ground, a kinematic runner
// that sweeps through it and a kinematic slab set down on the ground.
std::vector<Step> RunScene(bool plain, int steps) {
    platform::Engine engine;
    platform::PhysicsWorld::Current().SetPlainStepping(plain);
    Journal::Clear();
    CollisionBits::bits.clear();
    Make::Box(Make::Object("ground", {0, -0.5f, 0}), {20, 1, 20});
    GameObject* zone = Make::Object("zone", {0, 1, 2});
    Make::Box(zone, {2, 2, 1}, /*trigger=*/true);
    zone->AddComponent<test::ContactRecorder>();
    Character walker = MakeCharacter("walker", {0, 0, -2});
    Character idle = MakeCharacter("idle", {3, 0, 0});
    Character dead = MakeCharacter("dead", {-2, 1.5f, 0});
    dead.root->GetComponent<platform::Rigidbody>()->SetKinematic(false);
    dead.root->GetComponent<platform::CapsuleCollider>()->SetTrigger(false);
    GameObject* runner = Make::Object("runner", {-6, 0, 0});
    Make::Capsule(runner, 0.5f, 2)->SetCenter({0, 1, 0});
    Make::Body(runner, /*kinematic=*/true);
    runner->AddComponent<test::ContactRecorder>();
    runner->AddComponent<CollisionBits>();
    // A slab lowered flat onto the ground: box on box, several contact points at once.
    GameObject* slab = Make::Object("slab", {5, 0.6f, 5});
    Make::Box(slab, {1, 0.5f, 1});
    Make::Body(slab, /*kinematic=*/true);
    slab->AddComponent<test::ContactRecorder>();
    slab->AddComponent<CollisionBits>();

    std::vector<Step> out;
    for (int i = 0; i < steps; ++i) {
        const float t = static_cast<float>(i);
        if (i % 5 != 4) walker.root->transform()->Translate({0, 0, 0.15f});  // stops every fifth step
        if (i % 7 == 0) walker.root->transform()->Rotate({0, 1, 0}, 10);
        for (const Character* c : {&walker, &idle, &dead}) {
            c->hips->transform()->SetLocalRotation(platform::Euler({3 * std::sin(0.3f * t), 2 * t, 0}));
        }
        // The standing one breathes only now and then: steps where nothing of it moves.
        if (i % 3 == 0) idle.head->transform()->SetLocalPosition({0, 0.35f + 0.01f * std::sin(t), 0});
        if (i > 20) runner->transform()->Translate({0.25f, 0, 0});
        if (i < 12) slab->transform()->Translate({0, -0.04f, 0});
        engine.RunFrame(test::kStep);
        out.push_back({platform::PhysicsWorld::Current().StateBits(), Journal::Lines(), CollisionBits::bits});
        Journal::Clear();
        CollisionBits::bits.clear();
    }
    return out;
}

TEST(PhysicsShortcuts, LeaveTheSameBitsAndEventsAsPlainSteppingEveryStep) {
    constexpr int kSteps = 60;
    const std::vector<Step> plain = RunScene(/*plain=*/true, kSteps);
    const std::vector<Step> fast = RunScene(/*plain=*/false, kSteps);
    ASSERT_EQ(plain.size(), fast.size());
    for (int i = 0; i < kSteps; ++i) {
        ASSERT_EQ(plain[i].events, fast[i].events) << "events differ at step " << i;
        ASSERT_EQ(plain[i].contacts, fast[i].contacts) << "contact points differ at step " << i;
        ASSERT_EQ(plain[i].bits, fast[i].bits) << "Bullet's state differs at step " << i;
    }
    // The scene does what it is for: the walker crosses the zone, the runner hits the dead one.
    std::vector<std::string> all;
    for (const Step& step : plain) all.insert(all.end(), step.events.begin(), step.events.end());
    const auto heard = [&](const std::string& line) { return std::find(all.begin(), all.end(), line) != all.end(); };
    EXPECT_TRUE(heard("zone.enter walker.head"));
    EXPECT_TRUE(heard("runner.hit dead"));
    EXPECT_TRUE(heard("slab.hit ground"));
}

}  // namespace
