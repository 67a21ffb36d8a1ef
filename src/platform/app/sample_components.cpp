// Small components of the start-up scene, so a bare build has a scene that really runs:
// something turns, something is cloned from a template on a timer, clones expire.
#include "platform/core/clone.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

namespace platform {

class SampleSpinner final : public Component {
public:
    void Fields(FieldVisitor& f) override {
        f("axis", axis);
        f("degreesPerSecond", degreesPerSecond);
    }
    void Update() override { transform()->Rotate(axis, degreesPerSecond * Time::deltaTime()); }

    Vector3 axis{0, 1, 0};
    float degreesPerSecond = 90;  // [Units: degrees/s]
};
REGISTER_COMPONENT(SampleSpinner);

class SampleLifetime final : public Component {
public:
    void Fields(FieldVisitor& f) override { f("seconds", seconds); }
    void Start() override { StartCoroutine(Expire(seconds)); }

    float seconds = 1;  // [Units: s] [Limits: >= 0]

private:
    Routine Expire(float after) {
        co_await WaitForSeconds(after);
        Destroy(gameObject());
    }
};
REGISTER_COMPONENT(SampleLifetime);

class SampleSpawner final : public Component {
public:
    void Fields(FieldVisitor& f) override {
        f("prefab", prefab);
        f("interval", interval);
        f("offset", offset);
    }
    void Start() override { StartCoroutine(SpawnForever(interval)); }

    Ref<GameObject> prefab;
    float interval = 0.5f;  // [Units: s] [Limits: > 0]
    Vector3 offset{0, 1, 0};

private:
    Routine SpawnForever(float every) {
        for (;;) {
            if (GameObject* made = prefab.get()) {
                Instantiate(made, transform()->position() + offset, transform()->rotation());
            }
            co_await WaitForSeconds(every > 0 ? every : 0.5f);
        }
    }
};
REGISTER_COMPONENT(SampleSpawner);

}  // namespace platform
