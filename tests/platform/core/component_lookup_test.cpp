// Components found by type: by their own class, a base class or a second base, the same
// answer on every ask, and on clones as on the objects they came from.
#include <gtest/gtest.h>

#include "platform/core/clone.h"
#include "platform/core/registry.h"
#include "support/engine_fixture.h"

namespace {

using platform::Component;
using platform::GameObject;

// An interface that is not a component, held by components as a second base.
class LookupHittable {
public:
    virtual ~LookupHittable() = default;
    virtual int Strength() const = 0;
    int padding[3] = {1, 2, 3};  // moves the Component part away from the object's start
};

class LookupShape : public Component {};
class LookupBox final : public LookupShape {};
class LookupSpike final : public LookupHittable, public LookupShape {
public:
    int Strength() const override { return 9; }
};
class LookupPlain final : public Component {};
REGISTER_COMPONENT(LookupBox);
REGISTER_COMPONENT(LookupSpike);
REGISTER_COMPONENT(LookupPlain);

class ComponentLookup : public test::EngineTest {
protected:
    void SetUp() override {
        object = GameObject::Create("thing");
        plain = object->AddComponent<LookupPlain>();
        box = object->AddComponent<LookupBox>();
        spike = object->AddComponent<LookupSpike>();
    }
    GameObject* object = nullptr;
    LookupPlain* plain = nullptr;
    LookupBox* box = nullptr;
    LookupSpike* spike = nullptr;
};

TEST_F(ComponentLookup, FindsByClassBaseAndSecondBaseAlikeOnEveryAsk) {
    // Asked twice: the first answer comes from dynamic_cast, the second from what it learnt.
    for (int ask = 0; ask < 2; ++ask) {
        SCOPED_TRACE(ask);
        EXPECT_EQ(object->GetComponent<LookupPlain>(), plain);
        EXPECT_EQ(object->GetComponent<LookupBox>(), box);
        EXPECT_EQ(object->GetComponent<LookupShape>(), box);
        EXPECT_EQ(object->GetComponent<LookupSpike>(), spike);
        EXPECT_EQ(object->GetComponent<Component>(), plain);
        LookupHittable* hittable = object->GetComponent<LookupHittable>();
        ASSERT_EQ(hittable, static_cast<LookupHittable*>(spike));
        EXPECT_EQ(hittable->Strength(), 9);
        const std::vector<LookupShape*> shapes = object->GetComponents<LookupShape>();
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0], box);
        EXPECT_EQ(shapes[1], static_cast<LookupShape*>(spike));
    }
}

TEST_F(ComponentLookup, AClassWithoutTheBaseIsNeverTakenForIt) {
    GameObject* other = GameObject::Create("other");
    LookupPlain* only = other->AddComponent<LookupPlain>();
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(other->GetComponent<LookupShape>(), nullptr);
        EXPECT_EQ(other->GetComponent<LookupHittable>(), nullptr);
        EXPECT_EQ(other->GetComponent<LookupPlain>(), only);
    }
}

TEST_F(ComponentLookup, ClonesAnswerAsTheirOriginals) {
    GameObject* clone = platform::Instantiate(object);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->components().size(), 3u);
    EXPECT_EQ(clone->GetComponent<LookupShape>(), clone->components()[1].get());
    LookupHittable* hittable = clone->GetComponent<LookupHittable>();
    ASSERT_NE(hittable, nullptr);
    EXPECT_EQ(static_cast<Component*>(dynamic_cast<LookupSpike*>(hittable)), clone->components()[2].get());
    EXPECT_EQ(clone->GetComponent<LookupBox>(), clone->components()[1].get());
    EXPECT_EQ(platform::FindObjectsOfType<LookupHittable>().size(), 2u);
}

}  // namespace
