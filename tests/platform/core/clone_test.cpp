// Cloning templates: every object and declared field copied, references remapped.
#include <gtest/gtest.h>

#include "platform/core/clone.h"
#include "platform/core/content.h"
#include "platform/core/registry.h"
#include "support/engine_fixture.h"

namespace {

using platform::GameObject;
using platform::Json;
using platform::Ref;

// Clones a small object tree with platform::Instantiate and compares the copy with its source. The
// fixture builds root/arm/hand from JSON into an ObjectSet of its own, with Linker components
// whose references point inside the tree, plus one to an object outside it. What Linker::Fields
// lists is what a clone should carry over, and its hook counter shows which side was woken.
class Linker : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override {
        f("speed", speed);
        f("inside", inside);
        f("outside", outside);
        f("peer", peer);
        f("points", points);
    }
    void Awake() override { ++awakes; }

    float speed = 1;
    Ref<platform::Transform> inside;
    Ref<GameObject> outside;
    Ref<Linker> peer;
    std::vector<Ref<platform::Transform>> points;
    int hidden = 0;  // not declared: a clone starts from the default
    int awakes = 0;
};
REGISTER_COMPONENT(Linker);

class Cloning : public test::EngineTest {
protected:
    // root (Linker) -> arm (Linker) -> hand ; root.inside = arm/hand, arm.peer = root's Linker
    void SetUp() override {
        // Made in the scene rather than in the tree, so it counts towards the scene's objects in
        // the tests below.
        outsider = GameObject::Create("outsider");
        // Reference paths here begin with the root's own name, as in "root/arm/hand". The hand is
        // inactive so that a clone can show that the flag was copied too.
        const Json tree = Json::parse(R"({
            "name": "root", "position": [1, 2, 3],
            "components": [{"type": "Linker", "fields": {"speed": 7, "inside": "root/arm/hand",
                                                         "points": ["root/arm", "root/arm/hand"]}}],
            "children": [{"name": "arm", "components": [{"type": "Linker", "fields": {"peer": "root"}}],
                          "children": [{"name": "hand", "active": false}]}]
        })");
        std::string error;
        GameObject* root = nullptr;
        // The tree goes into templateObjects and not into the scene, which is why the object count
        // in a later test leaves these three out.
        ASSERT_TRUE(platform::BuildObjectTree(tree, "test.json", nullptr, templateObjects, root, error)) << error;
        original = root;
        // Set by hand: this reference leads out of the tree, so a clone has no counterpart to
        // point it at.
        original->GetComponent<Linker>()->outside = outsider;
        // Differs from the default of 0, so a clone that shows 0 proves the value was not copied.
        original->GetComponent<Linker>()->hidden = 5;
    }
    platform::ObjectSet templateObjects;
    GameObject* original = nullptr;
    GameObject* outsider = nullptr;
};

TEST_F(Cloning, InternalReferencesPointIntoTheCloneAndExternalOnesStay) {
    GameObject* clone = platform::Instantiate(original);
    Linker* rootLinker = clone->GetComponent<Linker>();
    // Find takes a path relative to the transform it is called on, without that object's own name:
    // "arm" here, against "root/arm" in the JSON.
    Linker* armLinker = clone->transform()->Find("arm")->gameObject()->GetComponent<Linker>();
    platform::Transform* const cloneHand = clone->transform()->Find("arm/hand");
    ASSERT_NE(cloneHand, nullptr);

    EXPECT_EQ(rootLinker->inside.get(), cloneHand);
    EXPECT_EQ(armLinker->peer.get(), rootLinker);
    ASSERT_EQ(rootLinker->points.size(), 2u);
    EXPECT_EQ(rootLinker->points[0].get(), clone->transform()->Find("arm"));
    EXPECT_EQ(rootLinker->points[1].get(), cloneHand);
    EXPECT_EQ(rootLinker->outside.get(), outsider) << "outside the template: left as it is";
    EXPECT_FLOAT_EQ(rootLinker->speed, 7);
    EXPECT_EQ(rootLinker->hidden, 0) << "only declared fields are copied";
    EXPECT_FALSE(cloneHand->gameObject()->activeSelf());
}

TEST_F(Cloning, ChangingTheCloneLeavesTheTemplateAsItWas) {
    // The given position replaces the template's (1, 2, 3), so the two can be told apart at the
    // end.
    GameObject* clone = platform::Instantiate(original, {10, 0, 0}, platform::Euler(0, 90, 0));
    clone->GetComponent<Linker>()->speed = 99;
    clone->transform()->Find("arm")->gameObject()->SetName("renamed");
    // If the clone shared its list with the template, the template's two entries would vanish here
    // as well.
    clone->GetComponent<Linker>()->points.clear();

    Linker* templateLinker = original->GetComponent<Linker>();
    EXPECT_FLOAT_EQ(templateLinker->speed, 7);
    EXPECT_EQ(templateLinker->points.size(), 2u);
    EXPECT_NE(original->transform()->Find("arm"), nullptr);
    // Remapping has to write into the clone's references; done on the source, it would leave the
    // template pointing at the clone's hand.
    EXPECT_EQ(templateLinker->inside.get(), original->transform()->Find("arm/hand"));
    EXPECT_EQ(original->transform()->localPosition(), platform::Vector3(1, 2, 3));
    EXPECT_EQ(clone->transform()->position(), platform::Vector3(10, 0, 0));
}

TEST_F(Cloning, CloningRunsAwakeOnActiveObjectsOnlyAndNeverOnTheTemplate) {
    GameObject* clone = platform::Instantiate(original);
    EXPECT_EQ(clone->GetComponent<Linker>()->awakes, 1);
    EXPECT_EQ(original->GetComponent<Linker>()->awakes, 0);
    EXPECT_EQ(engine.scene().objectCount(), 4u) << "outsider + root, arm, hand";
}

TEST_F(Cloning, ComponentOverloadReturnsTheCloneCounterpart) {
    Linker* armLinker = original->transform()->Find("arm")->gameObject()->GetComponent<Linker>();
    // Given a component, Instantiate copies the object that owns it and returns the matching
    // component of the copy. The root is not part of this copy, so peer keeps the original root's
    // Linker, whereas cloning from the root remaps it.
    Linker* cloned = platform::Instantiate(armLinker);
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, armLinker);
    EXPECT_EQ(cloned->gameObject()->name(), "arm");
    EXPECT_EQ(cloned->peer.get(), original->GetComponent<Linker>()) << "its peer was outside the cloned arm";
}

TEST_F(Cloning, CloneUnderAParentKeepsItsLocalPose) {
    GameObject* holder = GameObject::Create("holder");
    holder->transform()->SetPosition({0, 0, 100});
    GameObject* clone = platform::Instantiate(original, holder->transform());
    EXPECT_EQ(clone->transform()->parent(), holder->transform());
    // The holder is only moved, so the poses add up: (1, 2, 3) + (0, 0, 100) = (1, 2, 103).
    // Keeping the world position instead would give (1, 2, 3).
    EXPECT_EQ(clone->transform()->position(), platform::Vector3(1, 2, 103));
}

}  // namespace
