// The feedback at the moments that matter, on the game's own scene: panels that are active at
// once but show their contents after a wait and a short entrance, the count-up of the earnings,
// the camera's shake on game over that ends where the follow put it, the burst at the obstacle,
// and the "+1" and the counter's pulse for a diamond.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "camera/CameraShake.h"
#include "flow/GameController.h"
#include "pickups/Diamond.h"
#include "pickups/XMultiplier.h"
#include "platform/audio/audio.h"
#include "platform/audio/recording_audio.h"
#include "platform/core/clone.h"
#include "platform/core/random.h"
#include "platform/device/device.h"
#include "platform/input/input_module.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "player/Player.h"
#include "support/game_fixture.h"
#include "ui/EarnedCountUp.h"
#include "ui/PanelIntro.h"

namespace {

using platform::GameObject;
using ::testing::HasSubstr;

class Feedback : public ::testing::Test {
protected:
    Feedback() {
        platform::Random::InitState(14);  // the same course every run
        engine = test::GameEngine();
        platform::Audio::Reset();
        platform::Device::InstallAudio(&audio);
        std::string error;
        EXPECT_TRUE(platform::Audio::LoadSounds(std::filesystem::path(STAIRRUN_SOURCE_CONTENT_DIR) / "audio", error)) << error;
        Frames(2);
    }
    ~Feedback() override {
        engine.reset();
        platform::Device::InstallAudio(nullptr);
        platform::Audio::Reset();
    }
    void Frames(int count) { test::RunFrames(*engine, count); }
    void StartPlaying() {
        platform::InputOf(*engine).Push(platform::InputEvent::PointerDown(engine->screenSize() * 0.5f));
        Frames(1);
        ASSERT_TRUE(GameController::IsPlaying());
    }
    static GameObject* Find(const std::string& path) { return test::FindByPath(path); }
    static Player* player() { return platform::FindObjectOfType<Player>(); }
    // The most opaque of the panel's elements that are meant to be seen at all.
    static float Opacity(GameObject* panel) {
        float most = 0;
        for (platform::Graphic* g : panel->GetComponentsInChildren<platform::Graphic>()) most = std::max(most, g->color().a);
        return most;
    }
    static bool TakesTaps(GameObject* panel) {
        for (platform::Graphic* g : panel->GetComponentsInChildren<platform::Graphic>()) {
            if (g->raycastTarget()) return true;
        }
        return false;
    }
    static void KillOnAnObstacle() {
        GameObject* obstacle = GameObject::Create("TestObstacle");
        obstacle->SetTag("Obstacle");
        obstacle->transform()->SetPosition(player()->transform()->position() + platform::Vector3(0, 1, 1));
        platform::Collision hit;
        hit.gameObject = obstacle;
        hit.transform = obstacle->transform();
        player()->OnCollisionEnter(hit);
    }
    static void CompleteOnTile(int earned, int multiplier) {
        GameController::Ins()->earnedDiamond = earned;
        GameController::State = LEVELEND;
        player()->isDead = true;  // stopped on his tile, as after the finish turn
        for (XMultiplier* tile : platform::FindObjectsOfType<XMultiplier>()) {
            if (tile->Multiplier == multiplier) tile->OnTriggerStay(*player()->GetComponent<platform::Collider>());
        }
        ASSERT_TRUE(GameController::IsCompleted());
    }

    test::TempPrefs prefs;
    platform::RecordingAudio audio;
    std::unique_ptr<platform::Engine> engine;
};

TEST_F(Feedback, TheEndPanelsAreActiveAtOnceAndShowTheirContentsAfterTheirWait) {
    struct Case {
        const char* panel;
        void (*end)();
        int hiddenFrames;  // the wait: 0.7 s, 1.2 s
    };
    const Case cases[] = {
        {"Canvas/PanelGameOver", &Feedback::KillOnAnObstacle, 42},
        {"Canvas/PanelComplete", [] { CompleteOnTile(3, 4); }, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        engine.reset();
        engine = test::GameEngine();
        Frames(2);
        StartPlaying();
        c.end();
        GameObject* panel = Find(c.panel);
        ASSERT_TRUE(panel->activeInHierarchy()) << "made active when its state begins";
        Frames(1);
        EXPECT_EQ(Opacity(panel), 0) << "its contents wait";
        EXPECT_FALSE(TakesTaps(panel)) << "and an unseen button takes no tap";
        Frames(c.hiddenFrames - 3);
        EXPECT_EQ(Opacity(panel), 0) << "still waiting just before the end of the wait";
        Frames(10);
        EXPECT_GT(Opacity(panel), 0) << "fading in";
        EXPECT_LT(Opacity(panel), 1);
        EXPECT_TRUE(TakesTaps(panel)) << "what shows can be tapped";
        Frames(20);
        EXPECT_TRUE(panel->GetComponent<PanelIntro>()->settled());
        EXPECT_FLOAT_EQ(Opacity(panel), 1);
        EXPECT_EQ(panel->transform()->localScale(), platform::Vector3(1, 1, 1)) << "at its own size";
    }
}

TEST_F(Feedback, TheMenuTakesATapOnItsSettingsFromItsFirstFrame) {
    engine.reset();
    engine = test::GameEngine();
    engine->RunFrame(test::kFrame);
    EXPECT_TRUE(TakesTaps(Find("Canvas/PanelMenu")));
    EXPECT_EQ(Find("Canvas/PanelMenu")->transform()->localScale(), platform::Vector3(1, 1, 1))
        << "the menu fades in without moving its buttons";
}

TEST_F(Feedback, TheCompletePanelShowsTheEarningsThenCountsThemUpAsAProduct) {
    StartPlaying();
    CompleteOnTile(3, 4);
    platform::Text* label = Find("Canvas/PanelComplete/EarnedDiamond")->GetComponent<platform::Text>();
    Frames(1);
    EXPECT_EQ(label->text(), "12") << "the earnings, as the panel first appears";
    audio.Clear();
    std::vector<std::string> seen;
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        if (seen.empty() || seen.back() != label->text()) seen.push_back(label->text());
    }
    ASSERT_GE(seen.size(), 4u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[1], "3 \u00d7 4 = 0");
    EXPECT_EQ(seen.back(), "3 \u00d7 4 = 12");
    EXPECT_GE(audio.counts()["tile"], 10) << "a tick for each step of the count";
}

// The count's line alone: no scene needed.
TEST(EarnedCountUpLine, ACountThatIsNotAProductOfThisLevelShowsJustTheNumber) {
    EXPECT_EQ(EarnedCountUp::Line(3, 4, 12, 5), "3 \u00d7 4 = 5");
    EXPECT_EQ(EarnedCountUp::Line(3, 4, 7, 7), "7") << "earnings set by other means than this tile";
    EXPECT_EQ(EarnedCountUp::Line(0, 0, 9, 2), "2") << "no tile remembered";
}

TEST_F(Feedback, TheGameOverShakeEndsWhereTheFollowPutTheCamera) {
    StartPlaying();
    Frames(30);
    GameObject* camera = GameObject::FindWithTag("MainCamera");
    KillOnAnObstacle();
    const platform::Vector3 followed = camera->transform()->position();
    float moved = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        moved = std::max(moved, glm::length(camera->transform()->position() - followed));
    }
    EXPECT_GT(moved, 0.1f) << "it shakes";
    EXPECT_FALSE(camera->GetComponent<CameraShake>()->shaking());
    EXPECT_EQ(camera->transform()->position(), followed) << "and ends exactly where it was put";
}

TEST_F(Feedback, AnObstacleHitBurstsWhereItStruck) {
    StartPlaying();
    const size_t before = platform::FindObjectsOfType<platform::ParticleSystem>().size();
    KillOnAnObstacle();
    Frames(1);
    const std::vector<platform::ParticleSystem*> after = platform::FindObjectsOfType<platform::ParticleSystem>();
    ASSERT_EQ(after.size(), before + 1);
    const platform::Vector3 at = after.back()->transform()->position();
    const platform::Vector3 runner = player()->transform()->position();
    EXPECT_LT(glm::length(at - runner), 2.0f) << "at the runner's front, where he struck";
}

TEST_F(Feedback, ADiamondRisesAsAPlusOneAndPulsesTheCounterWhenItLands) {
    StartPlaying();
    GameObject* icon = Find("Canvas/DiamondCounter/Icon");
    const platform::Vector3 rest = icon->transform()->localScale();
    Diamond* diamond = GameObject::Create("TestDiamond")->AddComponent<Diamond>();
    diamond->transform()->SetPosition(player()->transform()->position() + platform::Vector3(0, 1, 2));
    diamond->OnTriggerEnter(*player()->GetComponent<platform::Collider>());
    int risen = 0;
    for (platform::Text* slot : Find("Canvas/PlusPoints")->GetComponentsInChildren<platform::Text>()) {
        if (slot->text() == "+1" && slot->color().a == 1) ++risen;
    }
    EXPECT_EQ(risen, 1) << "one +1 on its way up";
    for (int i = 0; i < 60 && icon->transform()->localScale() == rest; ++i) Frames(1);
    EXPECT_GT(icon->transform()->localScale().x, rest.x) << "the counter swells as the diamond lands";
    Frames(20);
    EXPECT_EQ(icon->transform()->localScale(), rest) << "and settles";
}

}  // namespace
