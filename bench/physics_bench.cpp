// One physics step over a full course: four ground segments, eight obstacles, 150 enemies
// (a kinematic trigger capsule and five trigger body parts each), 20 of them hanging on the
// running player's kinematic capsule, and 10 dead enemies flying off as dynamic bodies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "level/CourseLayout.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

using platform::GameObject;
using platform::Vector3;

constexpr float kStep = 0.02f;
// The course's segments as the level builder lays them, each slab as long as the step to the next.
constexpr int kSegments = CourseLayout::kSegments;
constexpr float kSegmentLength = CourseLayout::kSegmentStep;
constexpr float kSegmentDrop = CourseLayout::kSegmentDrop;
constexpr float kRunSpeed = 20;  // [Units: world units/s]
constexpr int kLayerGround = 8, kLayerPlayer = 9, kLayerEnemy = 11;

// Counts what the step delivers, so the benchmark pays for real dispatch.
class Listener : public platform::Component {
public:
    void OnTriggerEnter(platform::Collider&) override { ++events; }
    void OnTriggerStay(platform::Collider&) override { ++events; }
    void OnCollisionEnter(const platform::Collision&) override { ++events; }
    static inline long events = 0;
};

float GroundTop(int segment) { return -kSegmentDrop * segment; }

GameObject* Make(const char* name, const Vector3& position, int layer, platform::Transform* parent = nullptr) {
    GameObject* object = GameObject::Create(name);
    if (parent) object->transform()->SetParent(parent, false);
    object->transform()->SetPosition(position);
    object->SetLayer(layer);
    return object;
}

template <class Shape>
Shape* AddShape(GameObject* object, bool trigger) {
    auto* shape = object->AddComponent<Shape>();
    shape->SetTrigger(trigger);
    return shape;
}

// An enemy: the root's kinematic trigger capsule and five trigger body parts below it.
GameObject* Enemy(const Vector3& feet, bool dead, platform::Transform* parent = nullptr) {
    GameObject* root = Make("enemy", feet, kLayerEnemy, parent);
    auto* capsule = AddShape<platform::CapsuleCollider>(root, !dead);
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.9f, 0});
    root->AddComponent<platform::Rigidbody>()->SetKinematic(!dead);
    root->AddComponent<Listener>();
    const Vector3 parts[5] = {{0, 1.6f, 0}, {-0.35f, 1.2f, 0}, {0.35f, 1.2f, 0}, {-0.12f, 0.4f, 0}, {0.12f, 0.4f, 0}};
    for (const Vector3& offset : parts) {
        GameObject* part = Make("part", feet + offset, kLayerEnemy, root->transform());
        AddShape<platform::SphereCollider>(part, true)->SetRadius(0.15f);
        part->AddComponent<Listener>();
    }
    return root;
}

struct Course {
    GameObject* player = nullptr;
    std::vector<GameObject*> flying;
    float direction = 1;
};

Course BuildCourse() {
    Course course;
    for (int s = 0; s < kSegments; ++s) {
        GameObject* ground = Make("ground", {0, GroundTop(s) - 0.5f, s * kSegmentLength + kSegmentLength / 2}, kLayerGround);
        AddShape<platform::BoxCollider>(ground, false)->SetSize({24, 1, kSegmentLength});
        for (int o = 0; o < 2; ++o) {
            GameObject* obstacle = Make("obstacle", {o ? 2.f : -2.f, GroundTop(s) + 1, s * kSegmentLength + 40 + o * 40}, 0);
            obstacle->SetTag("Obstacle");
            AddShape<platform::BoxCollider>(obstacle, false)->SetSize({4, 2, 1});
        }
    }
    course.player = Make("player", {0, 0, 5}, kLayerPlayer);
    course.player->SetTag("Player");
    auto* capsule = AddShape<platform::CapsuleCollider>(course.player, false);
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2);
    capsule->SetCenter({0, 1, 0});
    course.player->AddComponent<platform::Rigidbody>()->SetKinematic(true);
    course.player->AddComponent<Listener>();
    // Twenty hanging on him, on five sides at four heights; the rest standing in groups.
    for (int i = 0; i < 20; ++i) {
        const float angle = static_cast<float>(i % 5) * 1.2566f;
        Enemy({std::sin(angle) * 0.8f, 0.3f * static_cast<float>(i / 5), 5 + std::cos(angle) * 0.8f}, false,
              course.player->transform());
    }
    for (int i = 0; i < 120; ++i) {
        const int segment = i / 30;
        const float z = segment * kSegmentLength + 10 + static_cast<float>(i % 30 / 6) * 20;
        const float x = (i % 2 ? 7.f : -7.f) + static_cast<float>(i % 3);
        Enemy({x, GroundTop(segment), z + static_cast<float>(i % 6 / 2)}, false);
    }
    for (int i = 0; i < 10; ++i) course.flying.push_back(Enemy({-4.f + i, 2, 20.f + i}, true));
    return course;
}

void Launch(GameObject* body, int index, float z) {
    body->transform()->SetPosition({-4.f + static_cast<float>(index), 3, z});
    body->GetComponent<platform::Rigidbody>()->SetVelocity({index % 2 ? 4.f : -4.f, 6, 3});
}

// Runs the player along the course and back, relaunching the dead as they fall away.
void Advance(Course& course) {
    platform::Transform* player = course.player->transform();
    Vector3 p = player->position();
    p.z += course.direction * kRunSpeed * kStep;
    if (p.z > kSegments * kSegmentLength - 5 || p.z < 5) course.direction = -course.direction;
    p.y = GroundTop(std::clamp(static_cast<int>(p.z / kSegmentLength), 0, kSegments - 1));
    player->SetPosition(p);
    for (size_t i = 0; i < course.flying.size(); ++i) {
        if (course.flying[i]->transform()->position().y < p.y - 20) Launch(course.flying[i], static_cast<int>(i), p.z + 10);
    }
}

void StepCourse(benchmark::State& state, bool contentLayers) {
    platform::EngineOptions options;
    if (contentLayers) options.contentDir = STAIRRUN_SOURCE_CONTENT_DIR;
    platform::Engine engine(options);
    platform::PhysicsWorld& world = platform::PhysicsWorld::Current();
    Course course = BuildCourse();
    for (int i = 0; i < 50; ++i) {  // settle: everything built and the dead in the air
        Advance(course);
        world.PhysicsStep(kStep);
    }
    Listener::events = 0;
    for (auto _ : state) {
        Advance(course);
        world.PhysicsStep(kStep);
    }
    state.counters["events/step"] = benchmark::Counter(static_cast<double>(Listener::events) / state.iterations());
}

void BM_CourseStep(benchmark::State& state) { StepCourse(state, true); }
// The same load with every layer colliding with every other: the cost of a content file
// that does not separate characters from one another.
void BM_CourseStepAllLayersCollide(benchmark::State& state) { StepCourse(state, false); }

BENCHMARK(BM_CourseStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CourseStepAllLayersCollide)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
