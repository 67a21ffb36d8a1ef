// Engine core costs: cloning a template, one frame of idle components, resuming routines.
#include <benchmark/benchmark.h>

#include "platform/core/clone.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"

namespace {

using platform::GameObject;

// Carries a number, a vector and a reference, so that a clone has both plain values and a link to
// deal with.
class BenchPayload : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override {
        f("speed", speed);
        f("offset", offset);
        f("target", target);
    }
    float speed = 1;
    platform::Vector3 offset{0};
    platform::Ref<platform::Transform> target;
};
REGISTER_COMPONENT(BenchPayload);

class BenchIdle : public platform::Component {
public:
    // Left empty so that the frame benchmark measures the engine's own cost per component, not
    // work done here.
    void Update() override {}
};
REGISTER_COMPONENT(BenchIdle);

// A template shaped like an enemy: a root and 29 parts in a shallow tree, 3 components each,
// every part's reference pointing back at the root (remapped in each clone).
GameObject* BuildTemplate(platform::ObjectSet& set) {
    GameObject* root = set.Add(std::make_unique<GameObject>("root"));
    GameObject* parent = root;
    for (int i = 0; i < 30; ++i) {
        GameObject* object = i == 0 ? root : set.Add(std::make_unique<GameObject>("part"));
        // Every fifth part starts a new chain at the root and the others hang from the part
        // before: 1 to 5 form one chain, 6 to 10 the next, and 26 to 29 a last one of four.
        if (i > 0) object->transform()->SetParent((i % 5 == 1 ? root : parent)->transform(), false);
        parent = object;
        for (int c = 0; c < 3; ++c) object->AddComponent<BenchPayload>()->target = root->transform();
    }
    return root;
}

void BM_CloneTemplate30Objects3Components(benchmark::State& state) {
    // Declared before the template set, so it is destroyed after it.
    platform::Engine engine;
    platform::ObjectSet templates;
    GameObject* original = BuildTemplate(templates);
    std::vector<GameObject*> made;
    for (auto _ : state) {
        made.push_back(platform::Instantiate(original));
        // Clones are removed in batches of 256, with the clock stopped, so the scene stays bounded
        // and destruction is not counted. Pausing once per batch also keeps the timer's own
        // overhead small.
        if (made.size() == 256) {
            state.PauseTiming();
            for (GameObject* object : made) platform::Destroy(object);
            engine.scene().FlushDestroyed();
            made.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CloneTemplate30Objects3Components);

void BM_FrameWith2000IdleComponents(benchmark::State& state) {
    platform::Engine engine;
    for (int i = 0; i < 200; ++i) {
        GameObject* object = GameObject::Create("idle");
        for (int c = 0; c < 10; ++c) object->AddComponent<BenchIdle>();
    }
    // One untimed frame first, so that work done only on a component's first frame stays out of
    // the result.
    engine.RunFrame(1.0f / 60);
    for (auto _ : state) engine.RunFrame(1.0f / 60);
}
BENCHMARK(BM_FrameWith2000IdleComponents);

class BenchWaiter : public platform::Component {
public:
    // Never finishes: each resume runs round the loop to the next wait, so the number of live
    // routines stays at 10000 throughout.
    platform::Routine WaitForever() {
        for (;;) co_await platform::NextFrame();
    }
};
REGISTER_COMPONENT(BenchWaiter);

void BM_Resume10000Routines(benchmark::State& state) {
    platform::Engine engine;
    for (int i = 0; i < 100; ++i) {
        auto* waiter = GameObject::Create("waiter")->AddComponent<BenchWaiter>();
        for (int r = 0; r < 100; ++r) waiter->StartCoroutine(waiter->WaitForever());
    }
    platform::RoutineScheduler& routines = engine.routines();
    int64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        // The scheduler is driven directly, without RunFrame, so the clock has to be advanced by
        // hand before each resume. Time follows the frame number at 60 per second: frame 90 is 1.5
        // s.
        routines.SetClock(frame, static_cast<double>(frame) / 60);
        routines.ResumeFrame();
    }
    // 100 waiters with 100 routines each, so the reported rate is per routine resumed, not per
    // frame.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Resume10000Routines);

}  // namespace

BENCHMARK_MAIN();
