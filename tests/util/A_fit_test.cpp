// Fitting a box collider to the meshes under an object, in the object's own frame.
#include <gtest/gtest.h>

#include "platform/core/content.h"
#include "platform/physics/collider.h"
#include "support/engine_fixture.h"
#include "support/expect_near.h"
#include "util/A.h"

namespace {

using platform::GameObject;
using platform::Vector3;

// Loads a small scene from JSON, lets A fit a box collider around the meshes below its root
// object, and compares the box with bounds worked out by hand. Load wraps the text of one object
// into a whole scene document and returns the scene's first root, so each test describes a single
// object with its children.
class AFitCollider : public test::EngineTest {
protected:
    GameObject* Load(const std::string& json) {
        platform::ContentDocuments documents;
        documents.scene.file = "scene.json";
        documents.scene.json = {{"objects", platform::Json::array({platform::Json::parse(json)})}};
        std::string error;
        EXPECT_TRUE(engine.LoadContent(documents, error)) << error;
        return engine.scene().roots().front();
    }
};

using test::ExpectNear;

// The crate is moved, turned by 90 degrees and scaled by 3 so that a box measured in world space
// would come out wrong: the height would be 13.5 instead of 4.5, and x and z would trade places.
TEST_F(AFitCollider, EnclosesTheMeshesAndTheOriginInTheObjectsFrameAndRestoresItsPose) {
    GameObject* crate = Load(R"({"name": "Crate", "position": [5, 0, 9], "rotation": [0, 90, 0], "scale": 3,
        "children": [
          {"name": "Body", "position": [0, 2, 0], "scale": 2, "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}}]},
          {"name": "Lid", "position": [0, 4, 1], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}}]},
          {"name": "Hidden", "active": false, "position": [0, 40, 0],
           "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}}]}]})");
    Frames(1);
    platform::BoxCollider* box = A::FitColliderToChildren(crate, false);
    ASSERT_NE(box, nullptr);
    // The origin, the body (y 1..3, x and z -1..1) and the lid (y 3.5..4.5, z 0.5..1.5);
    // the inactive one is left out.
    ExpectNear(box->center(), {0, 2.25f, 0.25f});
    // Together the parts span x -1..1, y 0..4.5 and z -1..1.5. The lower y end is 0 and not 1
    // because the origin counts as well.
    ExpectNear(box->size(), {2, 4.5f, 2.5f});
    // Position, scale and rotation must read as they were loaded, whatever the fit does to the
    // object while measuring.
    ExpectNear(crate->transform()->position(), {5, 0, 9});
    ExpectNear(crate->transform()->localScale(), {3, 3, 3});
    EXPECT_NEAR(crate->transform()->eulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(A::FitColliderToChildren(crate, false), box) << "the existing collider is reused";
}

// With true as second argument only skinned meshes count. The body has a plain MeshRenderer and is
// passed over, yet a collider is still returned, with zero size.
TEST_F(AFitCollider, WithoutASkinnedMeshTheBoxIsTheZeroBoxAtTheOrigin) {
    GameObject* crate = Load(R"({"name": "Crate", "position": [1, 2, 3],
        "children": [{"name": "Body", "position": [0, 2, 0], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}}]}]})");
    Frames(1);
    platform::BoxCollider* box = A::FitColliderToChildren(crate, true);
    ExpectNear(box->center(), {0, 0, 0});
    ExpectNear(box->size(), {0, 0, 0});
}

}  // namespace
