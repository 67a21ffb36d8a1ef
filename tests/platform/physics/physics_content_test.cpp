// Physics components and settings as content files give them, and what bad content reports.
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "physics_test_support.h"
#include "platform/core/clone.h"
#include "platform/core/content.h"
#include "platform/core/registry.h"
#include "platform/physics/collision_layers.h"
#include "platform/store/temp_folder.h"
#include "support/case_names.h"
#include "support/log_capture.h"

namespace {

using platform::CharacterJoint;
using platform::CollisionLayers;
using platform::GameObject;
using ::testing::HasSubstr;

// Two colliders sit in this tree, the box on Hips and the capsule on Leg_ColliderRotator, and the
// clone test counts on that number. The joint names its body by the path "Character/Hips",
// starting at the root object. Limits leave some keys out on purpose, so that the defaults of the
// missing ones show up in the expected values.
constexpr const char* kRagdollScene = R"({"objects": [
  {"name": "Character", "children": [
    {"name": "Hips", "layer": 10, "components": [
      {"type": "Rigidbody", "fields": {"mass": 3, "isKinematic": true, "drag": 0.5}},
      {"type": "BoxCollider", "fields": {"size": [0.4, 0.3, 0.3], "isTrigger": true}}],
     "children": [
      {"name": "Leg", "position": [0, -0.2, 0], "layer": 10, "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true}},
        {"type": "CharacterJoint", "fields": {
          "connectedBody": "Character/Hips", "axis": [0, 1, 0], "swingAxis": [1, 0, 0],
          "lowTwistLimit": {"limit": -15}, "highTwistLimit": {"limit": 25, "bounciness": 0.2},
          "swing1Limit": {"limit": 30, "contactDistance": 2}, "swing2Limit": {"limit": 10}}}],
       "children": [
        {"name": "Leg_ColliderRotator", "rotation": [0, 0, 90], "components": [
          {"type": "CapsuleCollider", "fields": {"radius": 0.1, "height": 0.8, "direction": 0,
                                                  "center": [-0.4, 0, 0], "isTrigger": true}}]}]}]}]}]})";

class PhysicsSceneRecorder : public test::ContactRecorder {};
// Registration lets scene JSON create the recorder by the type name "PhysicsSceneRecorder"; the
// reload test's scene depends on it.
REGISTER_COMPONENT(PhysicsSceneRecorder);

class PhysicsContent : public test::PhysicsTest {
protected:
    // Runs in two stages, parsing the text and then building the scene, and returns false at the
    // first that fails, with the reason left in error. Tests that expect a refusal pass
    // well-formed JSON, so their failure comes from LoadContent and not from the parser.
    bool Load(const char* scene, std::string& error) {
        platform::ContentDocuments documents;
        documents.scene.file = "scene.json";
        if (!platform::ParseJsonDocument(scene, "scene.json", documents.scene.json, error)) return false;
        return engine.LoadContent(documents, error);
    }
};

TEST_F(PhysicsContent, RagdollLoadsWithItsJointLimitsAndClonesWithItsOwnBodies) {
    std::string error;
    ASSERT_TRUE(Load(kRagdollScene, error)) << error;
    GameObject* leg = GameObject::Find("Leg");
    ASSERT_NE(leg, nullptr);
    auto* joint = leg->GetComponent<CharacterJoint>();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->connectedBody(), GameObject::Find("Hips")->GetComponent<platform::Rigidbody>());
    EXPECT_EQ(joint->lowTwistLimit().limit, -15);
    // SoftJointLimit lists limit, bounciness and contactDistance in that order. The scene gives 25
    // and 0.2 here and no contactDistance, which therefore stays 0; swing1Limit below leaves out
    // bounciness instead and reads 30, 0, 2.
    EXPECT_EQ(joint->highTwistLimit(), (platform::SoftJointLimit{25, 0.2f, 0}));
    EXPECT_EQ(joint->swing1Limit(), (platform::SoftJointLimit{30, 0, 2}));
    EXPECT_EQ(GameObject::Find("Hips")->GetComponent<platform::Rigidbody>()->mass(), 3);

    // From here on two objects are called Hips and two are called Leg, so the copy's parts are
    // looked up by path below its own transform and not with GameObject::Find.
    GameObject* copy = platform::Instantiate(GameObject::Find("Character"));
    Steps(2);
    auto* copiedJoint = copy->transform()->Find("Hips/Leg")->gameObject()->GetComponent<CharacterJoint>();
    // The reference has to be remapped into the copied tree. A joint that kept the original
    // pointer would tie the clone's leg to the first character's hips.
    EXPECT_EQ(copiedJoint->connectedBody(),
              copy->transform()->Find("Hips")->gameObject()->GetComponent<platform::Rigidbody>());
    // Two colliders in the original and two in the clone make 4.
    EXPECT_EQ(platform::PhysicsWorld::Current().colliders().size(), 4u);
}

TEST_F(PhysicsContent, ReloadedSceneStartsItsContactsAfresh) {
    std::string error;
    // Neither object is given a position, so the sphere overlaps the trigger box from the first
    // step without anything having to move.
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "zone", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
                                        {"type": "PhysicsSceneRecorder"}]},
        {"name": "runner", "components": [{"type": "SphereCollider"}, {"type": "Rigidbody",
                                           "fields": {"isKinematic": true}}]}]})",
                     error))
        << error;
    Steps(2);
    // Two steps have run, yet there is a single enter line: a contact that lasts is not entered
    // again.
    EXPECT_THAT(test::Journal::Of("zone.enter"), ::testing::ElementsAre("zone.enter runner"));
    engine.LoadScene(0);
    Steps(1);  // the old scene goes at the end of this frame
    // Drops what was recorded during the changeover, so that the lines checked next come from
    // exactly one step of the new scene.
    test::Journal::Clear();
    Steps(1);
    // A pair that is new to the world reports enter and stay in the same step. Had the old scene's
    // contact been carried over to the new objects, the enter line would be missing.
    EXPECT_THAT(test::Journal::Lines(), ::testing::ElementsAre("zone.enter runner", "zone.stay runner"));
    // One box and one sphere; 4 would mean that the old scene's colliders were still in the world.
    EXPECT_EQ(platform::PhysicsWorld::Current().colliders().size(), 2u);
}

// The value is pasted into the scene as raw JSON, so it must be well-formed by itself, and says is
// a piece of the expected error text.
struct BadLimit {
    const char* name;
    const char* value;
    const char* says;
};

class PhysicsBadJointLimit : public PhysicsContent, public ::testing::WithParamInterface<BadLimit> {};

TEST_P(PhysicsBadJointLimit, NamesTheFieldAndWhatIsWrong) {
    // The text is cut right after "swing1Limit": and the tail closes, in order, the fields, the
    // component, the component list, the object, the object list and the document. The value 30
    // thus becomes "swing1Limit": 30 where an object is expected.
    const std::string scene = std::string(R"({"objects": [{"name": "Bone", "components": [
        {"type": "Rigidbody"}, {"type": "CharacterJoint", "fields": {"swing1Limit": )") +
                              GetParam().value + "}}]}]}";
    std::string error;
    EXPECT_FALSE(Load(scene.c_str(), error));
    EXPECT_THAT(error, HasSubstr("swing1Limit"));
    EXPECT_THAT(error, HasSubstr("Bone"));
    EXPECT_THAT(error, HasSubstr(GetParam().says));
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsBadJointLimit,
                         ::testing::Values(BadLimit{"NotAnObject", "30", "expected an object"},
                                           BadLimit{"NotANumber", R"({"limit": "wide"})", "\"limit\": expected a number"},
                                           BadLimit{"UnknownKey", R"({"angle": 3})", "unknown key \"angle\""}),
                         test::CaseNames{});

struct BadLayers {
    const char* name;
    const char* document;
    const char* says;
};

class PhysicsBadLayers : public ::testing::TestWithParam<BadLayers> {};

// Each document is well-formed JSON, so the refusal comes from Load itself. The error must name
// both the file and the entry.
TEST_P(PhysicsBadLayers, AreRefusedWithTheEntryAtFaultAndChangeNothing) {
    CollisionLayers layers;
    std::string error;
    EXPECT_FALSE(layers.Load(nlohmann::json::parse(GetParam().document), "content/physics.json", error));
    EXPECT_THAT(error, HasSubstr("content/physics.json"));
    EXPECT_THAT(error, HasSubstr(GetParam().says));
    // These two checks hold the load to all or nothing. The UnknownName case, for example, has a
    // valid "Ground" on layer 8 ahead of its bad pair, and that name must not stay behind:
    // NameToLayer still answers -1.
    EXPECT_TRUE(layers.Collides(8, 9));
    EXPECT_EQ(layers.NameToLayer("Ground"), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsBadLayers,
    ::testing::Values(BadLayers{"NotAnObject", "[]", "top level"},
                      BadLayers{"UnknownKey", R"({"matrix": []})", "\"matrix\""},
                      BadLayers{"LayerOutOfRange", R"({"layers": {"32": "Far"}})", "layers.\"32\": expected a layer number"},
                      BadLayers{"LayerNotANumber", R"({"layers": {"eight": "Ground"}})", "layers.\"eight\""},
                      BadLayers{"EmptyName", R"({"layers": {"8": ""}})", "expected a non-empty name"},
                      BadLayers{"PairOfOne", R"({"layers": {"8": "Ground"}, "ignore": [["Ground"]]})", "ignore[0]"},
                      BadLayers{"UnknownName", R"({"layers": {"8": "Ground"}, "ignore": [["Ground", "Sky"]]})",
                                "no layer \"Sky\""}),
    test::CaseNames{});

TEST(PhysicsLayers, FileNamesLayersAndTheIgnoredPairsBothWays) {
    CollisionLayers layers;
    std::string error;
    // An ignore entry takes layer names and numbers mixed, as in ["Player", 8], and may pair a
    // layer with itself.
    ASSERT_TRUE(layers.Load(nlohmann::json::parse(R"({"layers": {"8": "Ground", "9": "Player"},
                                                       "ignore": [["Player", 8], ["Player", "Player"]]})"),
                            "physics.json", error))
        << error;
    EXPECT_EQ(layers.NameToLayer("Player"), 9);
    EXPECT_EQ(layers.LayerToName(8), "Ground");
    EXPECT_EQ(layers.NameToLayer("Default"), 0) << "the built-in names stay";
    EXPECT_FALSE(layers.Collides(8, 9));
    EXPECT_FALSE(layers.Collides(9, 8));
    // The pair ["Player", "Player"] turns off contacts within layer 9, while layer 8, which has no
    // such pair, still collides with itself.
    EXPECT_FALSE(layers.Collides(9, 9));
    EXPECT_TRUE(layers.Collides(8, 8));
    EXPECT_TRUE(layers.Collides(0, 9));
}

TEST(PhysicsLayers, WorldReadsTheContentFolderAndSurvivesABrokenFile) {
    test::store::TempFolder folder;
    platform::EngineOptions options;
    options.contentDir = folder.Path();
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before the engine reads it.
    std::ofstream(folder.Path() / "physics.json") << R"({"layers": {"9": "Player"}, "ignore": [["Player", 0]]})";
    {
        // The inner scope ends this engine before the second one is built, as the static Physics
        // and LayerMask calls name no engine.
        platform::Engine engine(options);
        EXPECT_FALSE(platform::Physics::GetIgnoreLayerCollision(0, 8));
        EXPECT_TRUE(platform::Physics::GetIgnoreLayerCollision(9, 0));
        EXPECT_EQ(platform::LayerMask::NameToLayer("Player"), 9);
    }
    std::ofstream(folder.Path() / "physics.json") << R"({"layers": {"9": "Player"}, "ignore": [["Player", "Nobody"]]})";
    // Must exist before the engine, because the file is read and its errors are logged while the
    // engine is being constructed.
    test::LogCapture log;
    platform::Engine engine(options);
    // The first engine ignored this pair. Finding it colliding again shows that neither the
    // earlier settings nor part of the broken file took effect.
    EXPECT_FALSE(platform::Physics::GetIgnoreLayerCollision(9, 0));
    EXPECT_TRUE(log.Contains("physics.json", platform::LogLevel::Error));
    EXPECT_TRUE(log.Contains("\"Nobody\"", platform::LogLevel::Error));
}

// Unlike a malformed field, a value of the right type but outside its range does not fail the
// load; it is logged as a warning.
TEST_F(PhysicsContent, OutOfRangeShapeValuesAreReportedOnceWithTheObject) {
    test::LogCapture log;
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Pill", "components": [
        {"type": "CapsuleCollider", "fields": {"direction": 5, "radius": -1}}]}]})",
                     error))
        << error;
    Steps(3);
    const std::string warnings = log.Text(platform::LogLevel::Warning);
    EXPECT_THAT(warnings, HasSubstr("CapsuleCollider on 'Pill': direction 5 is not 0, 1 or 2"));
    EXPECT_THAT(warnings, HasSubstr("CapsuleCollider on 'Pill': radius is negative"));
    // Counts every captured line and not just the warnings. A check that repeated itself in each
    // of the three steps would push the count past 2.
    EXPECT_EQ(log.lines().size(), 2u) << warnings;
}

}  // namespace
