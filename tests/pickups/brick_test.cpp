// The content's wall of loose bricks: a knocked brick is put away once no camera sees it; a
// standing one stays, out of view or not, since it still blocks the road.
#include <gtest/gtest.h>

#include "pickups/Brick.h"
#include "platform/core/clone.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/renderer.h"
#include "support/game_fixture.h"

namespace {

using platform::GameObject;

TEST(BrickWall, AKnockedBrickOutOfViewIsSwitchedOffAndTheStandingOnesStay) {
    test::TempPrefs prefs;
    std::unique_ptr<platform::Engine> engine = test::GameEngine();
    test::RunFrames(*engine, 1);
    GameObject* camera = GameObject::FindWithTag("MainCamera");
    ASSERT_NE(camera, nullptr);
    const platform::Transform* eye = camera->transform();
    GameObject* wall = platform::Instantiate(engine->templates().Find("ObstacleBricks"),
                                             eye->position() + eye->forward() * 15.0f, platform::Euler(0, 0, 0));
    test::RunFrames(*engine, 3);
    std::vector<Brick*> bricks = wall->GetComponentsInChildren<Brick>();
    ASSERT_EQ(bricks.size(), 12u);
    for (Brick* brick : bricks) {
        const platform::Renderer* drawn = brick->GetComponentInChildren<platform::Renderer>();
        ASSERT_NE(drawn, nullptr) << brick->gameObject()->name();
        ASSERT_TRUE(drawn->isVisible()) << brick->gameObject()->name() << " starts in view";
    }

    bricks.front()->Fall({0, 0, 0.1f});
    camera->transform()->SetRotation(platform::Euler(0, eye->eulerAngles().y + 180, 0));  // look away
    test::RunFrames(*engine, 2);
    EXPECT_FALSE(bricks.front()->gameObject()->activeSelf()) << "the knocked brick is put away";
    for (size_t i = 1; i < bricks.size(); ++i) {
        EXPECT_TRUE(bricks[i]->gameObject()->activeSelf()) << bricks[i]->gameObject()->name() << " still stands";
    }
}

}  // namespace
