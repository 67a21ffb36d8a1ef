// The feedback at the moments that matter, on the game's own scene: panels that are active at
// once but show their contents after a wait and a short entrance, the count-up of the earnings,
// the shakes and kicks of the view that leave the camera where the follow puts it, the burst at
// the obstacle, and the "+1" and the counter's pulse for a diamond.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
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
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_batch.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "player/Player.h"
#include "support/case_names.h"
#include "support/game_fixture.h"
#include "ui/EarnedCountUp.h"
#include "player/HangPoint.h"
#include "player/SquashStretch.h"
#include "ui/PanelIntro.h"
#include "ui/SteerReminder.h"

namespace {

using platform::GameObject;
using ::testing::HasSubstr;

// Each test gets its own temporary preferences, recording audio and engine on the real scene.
// Tests that need several rounds replace the engine but keep the same preferences and recorder, so
// whatever a round stores or records is still there in the next one.
class Feedback : public ::testing::Test {
protected:
    Feedback() {
        platform::Random::InitState(14);  // the same course every run
        engine = test::GameEngine();
        platform::Audio::Reset();
        // The device layer is handed a pointer to a member of this fixture, which is why the
        // destructor has to take it out again before the members go.
        platform::Device::InstallAudio(&audio);
        std::string error;
        // A fatal assertion cannot be used in a constructor, so a failed load is recorded as a
        // failure and the test body still runs.
        EXPECT_TRUE(platform::Audio::LoadSounds(std::filesystem::path(STAIRRUN_SOURCE_CONTENT_DIR) / "audio", error)) << error;
        Frames(2);
    }
    ~Feedback() override {
        // The engine goes first, while the audio backend and the preferences are still installed,
        // so anything its objects do as they are destroyed still finds both.
        engine.reset();
        platform::Device::InstallAudio(nullptr);
        platform::Audio::Reset();
    }
    void Frames(int count) { test::RunFrames(*engine, count); }
    // Presses the middle of the screen and runs the frame that handles it. No release is ever
    // pushed, so the finger stays down for the rest of the test; the steering test builds on that
    // by sending only moves.
    void StartPlaying() {
        platform::InputOf(*engine).Push(platform::InputEvent::PointerDown(engine->screenSize() * 0.5f));
        Frames(1);
        // A fatal failure here returns from this helper only; the calling test carries on with its
        // next line.
        ASSERT_TRUE(GameController::IsPlaying());
    }
    static GameObject* Find(const std::string& path) { return test::FindByPath(path); }
    static Player* player() { return platform::FindObjectOfType<Player>(); }
    // The most opaque of the panel's elements that are meant to be seen at all.
    static float Opacity(GameObject* panel) {
        // Starting from 0 and taking the maximum makes the two ends strict: a result of 0 means
        // that not one element found shows, and a result below 1 means that none is fully opaque
        // yet.
        float most = 0;
        for (platform::Graphic* g : panel->GetComponentsInChildren<platform::Graphic>()) most = std::max(most, g->color().a);
        return most;
    }
    // Weighted sum of the channels as they are stored, without any gamma step. The weights add up
    // to 1, so a grey of 0.5 gives 0.5, and green counts most.
    static float Luminance(const platform::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
    // One element that accepts raycasts is enough for true, so a false result covers the whole
    // panel.
    static bool TakesTaps(GameObject* panel) {
        for (platform::Graphic* g : panel->GetComponentsInChildren<platform::Graphic>()) {
            if (g->raycastTarget()) return true;
        }
        return false;
    }
    // Reports the hit by calling the player's handler directly, so no physics step has to bring
    // the two together. The obstacle stands one unit up and one along z from him. The function is
    // static so that its address fits the plain function pointers in the case tables.
    static void KillOnAnObstacle() {
        GameObject* obstacle = GameObject::Create("TestObstacle");
        obstacle->SetTag("Obstacle");
        obstacle->transform()->SetPosition(player()->transform()->position() + platform::Vector3(0, 1, 1));
        platform::Collision hit;
        hit.gameObject = obstacle;
        hit.transform = obstacle->transform();
        player()->OnCollisionEnter(hit);
    }
    // Ends the level without running to the finish. `earned` is the amount before the tile
    // multiplies it: 3 on the x4 tile counts up to 12. The earnings, the state and the stopped
    // runner are set before the trigger call, because the tile's handler is what completes the
    // level from them.
    static void CompleteOnTile(int earned, int multiplier) {
        GameController::Ins()->earnedDiamond = earned;
        GameController::State = LEVELEND;
        player()->isDead = true;  // stopped on his tile, as after the finish turn
        // Only tiles with the wanted multiplier are triggered. If the course has none, no handler
        // runs and the assertion below is what reports it.
        for (XMultiplier* tile : platform::FindObjectsOfType<XMultiplier>()) {
            if (tile->Multiplier == multiplier) tile->OnTriggerStay(*player()->GetComponent<platform::Collider>());
        }
        ASSERT_TRUE(GameController::IsCompleted());
    }

    // Declared before the engine on purpose: members are built in this order and destroyed in
    // reverse, so the store is installed before the constructor body loads the game and outlives
    // the engine.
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
        // The old engine is destroyed before the next one is made. Assigning alone would build the
        // new engine first, leaving two alive at once and tearing the old one down after the
        // per-process values had been reset for the new.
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
        // With the frame above this makes hiddenFrames - 2, so 40 of 42 for the game-over panel
        // and 70 of 72 for the complete panel: two frames short of the end of the wait.
        Frames(c.hiddenFrames - 3);
        EXPECT_EQ(Opacity(panel), 0) << "still waiting just before the end of the wait";
        // Lands about 8 frames past the wait (frame 50 of the first case, 80 of the second), which
        // has to fall inside the entrance for the opacity to lie strictly between 0 and 1.
        Frames(10);
        EXPECT_GT(Opacity(panel), 0) << "fading in";
        EXPECT_LT(Opacity(panel), 1);
        EXPECT_TRUE(TakesTaps(panel)) << "what shows can be tapped";
        // By now about 28 frames have passed since the wait ended, so the entrance must take less
        // than half a second.
        Frames(20);
        EXPECT_TRUE(panel->GetComponent<PanelIntro>()->settled());
        EXPECT_FLOAT_EQ(Opacity(panel), 1);
        EXPECT_EQ(panel->transform()->localScale(), platform::Vector3(1, 1, 1)) << "at its own size";
    }
}

TEST_F(Feedback, TheMenuTakesATapOnItsSettingsFromItsFirstFrame) {
    // The fixture's engine has already run two frames, so a new one is needed to look at the very
    // first.
    engine.reset();
    engine = test::GameEngine();
    engine->RunFrame(test::kFrame);
    EXPECT_TRUE(TakesTaps(Find("Canvas/PanelMenu")));
    EXPECT_EQ(Find("Canvas/PanelMenu")->transform()->localScale(), platform::Vector3(1, 1, 1))
        << "the menu fades in without moving its buttons";
}

// A complete panel's earnings at a window shape: earnings 0, 9, 10, 99, 999 and 99,999 by
// different tiles, and the longest lines there are, at a phone's, a tablet's and a desktop's
// shape.
struct CompleteLineCase {
    std::string name;
    int collected, multiplier;
    platform::Vector2 shape;
};

// Crosses 16 pairs with 3 shapes, giving 48 cases. The same total is reached by different factors,
// since the factors are part of the line: 99,999 comes from 99999 x 1, 33333 x 3 and 11111 x 9,
// and the last two pairs give 99,990 and 99,995.
std::vector<CompleteLineCase> CompleteLineCases() {
    const std::pair<int, int> earnings[] = {{0, 1},    {0, 10},   {9, 1},     {3, 3},     {10, 1},   {5, 2},
                                            {1, 10},   {99, 1},   {11, 9},    {999, 1},   {111, 9},  {99999, 1},
                                            {33333, 3}, {11111, 9}, {9999, 10}, {19999, 5}};
    const platform::Vector2 shapes[] = {{390, 844}, {768, 1024}, {1280, 720}};
    std::vector<CompleteLineCase> cases;
    for (const platform::Vector2 shape : shapes) {
        for (const auto& [collected, multiplier] : earnings) {
            // Gives names such as "33333x3At390x844". They differ for each pair and shape, as
            // GoogleTest requires of the cases in one suite.
            const std::string name = std::to_string(collected) + "x" + std::to_string(multiplier) + "At" +
                                     std::to_string(static_cast<int>(shape.x)) + "x" + std::to_string(static_cast<int>(shape.y));
            cases.push_back({name, collected, multiplier, shape});
        }
    }
    return cases;
}

class CompleteLine : public Feedback, public ::testing::WithParamInterface<CompleteLineCase> {};

// From the panel's first frame to the end of its count: the line is drawn on one line, reads 0
// before it counts, and shows what was earned only when the count lands there.
TEST_P(CompleteLine, StaysOnOneLineAndCountsUpFromZero) {
    const CompleteLineCase& c = GetParam();
    const int earned = c.collected * c.multiplier;
    engine.reset();
    engine = test::GameEngine();
    // Set before the first frame, so the panel is laid out for this shape from the start and the
    // press in StartPlaying falls in the middle of the new screen.
    engine->SetScreenSize(c.shape);
    Frames(2);
    StartPlaying();
    CompleteOnTile(c.collected, c.multiplier);
    platform::Text* label = Find("Canvas/PanelComplete/EarnedDiamond")->GetComponent<platform::Text>();
    const std::string total = EarnedCountUp::Line(c.collected, c.multiplier, earned, earned);
    std::vector<std::string> seen;
    int mostLines = 0;
    // 200 frames are about 3.3 s, which has to cover the 1.2 s wait, the entrance and the whole
    // count.
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        // Stores a text only when it differs from the one before, so `seen` is the sequence of
        // changes. A total that flashed up early and then dropped back to 0 would appear twice and
        // fail the count below. With earnings of 0 the first and last line are the same single
        // entry.
        if (seen.empty() || seen.back() != label->text()) seen.push_back(label->text());
        // Keeps the worst frame, so a wrap at a single step of the count is caught even if later
        // numbers fit.
        mostLines = std::max(mostLines, platform::LayOutShownText(*label).block.lines);
    }
    EXPECT_EQ(mostLines, 1) << "drawn on one line at every step";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), EarnedCountUp::Line(c.collected, c.multiplier, earned, 0)) << "from the first frame";
    EXPECT_EQ(seen.back(), total);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), total), 1)
        << "the total only where the count ends: " << ::testing::PrintToString(seen);
}

INSTANTIATE_TEST_SUITE_P(Earnings, CompleteLine, ::testing::ValuesIn(CompleteLineCases()), test::CaseNames{});

TEST_F(Feedback, TheCountTicksUpAScaleOnceTheContentsShowAndLandsWithItsOwnSound) {
    StartPlaying();
    CompleteOnTile(3, 4);
    // Drops the sounds recorded up to the completion, leaving those of the panel and its count.
    audio.Clear();
    Frames(200);
    std::vector<const platform::RecordingAudio::Played*> ticks;
    const platform::RecordingAudio::Played* landing = nullptr;
    const platform::RecordingAudio::Played* arrival = nullptr;
    for (const auto& played : audio.played()) {
        // The pointers lead into the recorder's own list. No frame runs after this loop, so no new
        // sound is added while they are in use.
        if (played.name == "tick") ticks.push_back(&played);
        if (played.name == "reward") landing = &played;
        if (played.name == "panel") arrival = &played;
    }
    // 3 on the x4 tile earns 12, counted one at a time: steps 1 to 11 tick and step 12 plays the
    // reward sound instead.
    ASSERT_EQ(ticks.size(), 11u) << "a tick for each step but the last of 12";
    ASSERT_TRUE(landing && arrival);
    EXPECT_GE(ticks.front()->frame - arrival->frame, 9) << "the count starts once the contents are in view";
    for (size_t k = 1; k < ticks.size(); ++k) EXPECT_GE(ticks[k]->play.pitch, ticks[k - 1]->play.pitch);
    // Pitch is a playback ratio, so 2 is an octave; the tolerance accepts 1.85 to 2.15.
    EXPECT_NEAR(ticks.back()->play.pitch / ticks.front()->play.pitch, 2, 0.15f) << "about an octave up";
    EXPECT_GT(landing->frame, ticks.back()->frame);
    // With a single step there is no span from first to last to spread the scale over, so the
    // pitch must come out as exactly 1.
    EXPECT_EQ(EarnedCountUp::TickPitch(1, 1), 1) << "a count of one step";
}

// The count's line alone: no scene needed.
TEST(EarnedCountUpLine, ACountThatIsNotAProductOfThisLevelShowsJustTheNumber) {
    // The factors are shown only while their product equals the earned total, the third argument;
    // the fourth is the number the count has reached. Here 3 x 4 is 12, whereas below 12 is not 7
    // and 0 x 0 is not 9, so those lines show the number alone.
    EXPECT_EQ(EarnedCountUp::Line(3, 4, 12, 5), "3 \u00d7 4 = 5");
    EXPECT_EQ(EarnedCountUp::Line(3, 4, 7, 7), "7") << "earnings set by other means than this tile";
    EXPECT_EQ(EarnedCountUp::Line(0, 0, 9, 2), "2") << "no tile remembered";
}

// The game-over shake and the kicks jolt the drawn view only: the camera goes exactly where it
// goes without them, frame by frame, the jolt dies away, and less motion means none at all.
TEST_F(Feedback, ShakesAndKicksJoltTheViewNotTheCamera) {
    struct Case {
        const char* what;
        void (*moment)();
        float least;  // [Units: world units] the biggest jolt at least this
    };
    const Case cases[] = {
        {"game over on an obstacle", &Feedback::KillOnAnObstacle, 0.2f},
        {"a landing", [] { player()->ExplosionEnemies(); }, 0.1f},
        {"a rider knocked off", [] { CameraShake::KickView(CameraShake::Kick::Knock); }, 0.03f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Indexed by `reduced`: path[0] is recorded with the jolts and path[1] without them.
        std::vector<platform::Vector3> path[2];
        for (const bool reduced : {false, true}) {
            // Set before the new engine is made, so the whole round runs under one setting.
            platform::Device::SetReducedMotion(reduced);
            engine.reset();
            engine = test::GameEngine();
            Frames(2);
            StartPlaying();
            Frames(30);
            GameObject* camera = GameObject::FindWithTag("MainCamera");
            const CameraShake* shake = camera->GetComponent<CameraShake>();
            c.moment();
            float biggest = 0;
            // 40 frames are about 0.67 s. The jolt must both reach its peak and be over within
            // them, as the checks after the loop expect exactly zero.
            for (int i = 0; i < 40; ++i) {
                Frames(1);
                path[reduced].push_back(camera->transform()->position());
                biggest = std::max(biggest, glm::length(camera->GetComponent<platform::Camera>()->viewJolt()));
            }
            if (reduced) {
                EXPECT_EQ(biggest, 0) << "none for a player who asked for less motion";
            } else {
                EXPECT_GT(biggest, c.least);
            }
            EXPECT_FALSE(shake->shaking());
            EXPECT_EQ(camera->GetComponent<platform::Camera>()->viewJolt(), platform::Vector3(0, 0, 0)) << "it dies away";
        }
        // The switch is shared by the whole process and the loop leaves it on, so it is turned off
        // again for the next case and for later tests.
        platform::Device::SetReducedMotion(false);
        // Compared exactly, not within a tolerance: a jolt that leaked into the camera's position
        // on even one frame would make the paths differ.
        EXPECT_EQ(path[0], path[1]) << "the camera itself moves the same with and without them";
    }
}

// The tile under the runner shows lighter than its own colour, through the renderer's
// overrides only; the completion flash shows alone, and the tile he stopped on stays lit.
TEST_F(Feedback, TheTileTheRunnerStandsOnLightsUp) {
    StartPlaying();
    std::vector<XMultiplier*> tiles = platform::FindObjectsOfType<XMultiplier>();
    ASSERT_GE(tiles.size(), 3u);
    // A tile counts as lit when its renderer carries a "_Color" override, whatever the colour is;
    // the material itself is not consulted.
    const auto lit = [](XMultiplier* tile) {
        platform::MaterialPropertyBlock block;
        tile->GetComponent<platform::Renderer>()->GetPropertyBlock(block);
        return block.HasColor("_Color");
    };
    XMultiplier* third = nullptr;
    // Keeps the last tile whose multiplier is 3. The check of every tile below compares by
    // pointer, so it relies on the course having just one such tile.
    for (XMultiplier* tile : tiles) third = tile->Multiplier == 3 ? tile : third;
    ASSERT_TRUE(third);
    // Copied before the tile lights up, as the reference for both the lighter override and the
    // untouched material.
    const platform::Color own = third->GetComponent<platform::Renderer>()->sharedMaterial()->color();
    GameController::State = LEVELEND;
    player()->transform()->SetPosition(third->transform()->position());
    Frames(1);
    for (XMultiplier* tile : tiles) EXPECT_EQ(lit(tile), tile == third) << "x" << tile->Multiplier;
    platform::MaterialPropertyBlock block;
    third->GetComponent<platform::Renderer>()->GetPropertyBlock(block);
    EXPECT_GT(Luminance(block.GetColor("_Color")), Luminance(own) + 0.1f) << "lighter than its own colour";
    EXPECT_EQ(third->GetComponent<platform::Renderer>()->sharedMaterial()->color(), own) << "its material untouched";

    CompleteOnTile(2, 3);
    // Two frames in, the flash is still running; the 90 that follow bring it to about 1.5 s, by
    // which time it must have ended.
    Frames(2);
    EXPECT_FALSE(lit(third)) << "the flash shows alone";
    Frames(90);
    EXPECT_TRUE(lit(third)) << "and the tile he stopped on stays lit after it";
    EXPECT_EQ(third->GetComponent<platform::Renderer>()->sharedMaterial()->color(), own) << "the flash ends in its own colour";
}

// Wherever the camera stopped, the tiles' labels are in the middle of the view, on their tiles.
TEST_F(Feedback, TheTileLabelsKeepToTheMiddleOfTheView) {
    StartPlaying();
    GameObject* camera = GameObject::FindWithTag("MainCamera");
    for (const float x : {-4.5f, 0.0f, 4.5f}) {
        camera->transform()->SetPosition({x, camera->transform()->position().y, camera->transform()->position().z});
        Frames(1);
        for (platform::TextMesh* label : platform::FindObjectsOfType<platform::TextMesh>()) {
            // Searching backwards from position 0 can only match at the very start, so "x3" is
            // kept and any other world text is skipped.
            if (label->text().rfind("x", 0) != 0) continue;
            // Measured against where the camera is after the frame, not against `x`, since the
            // camera may itself move during that frame.
            EXPECT_FLOAT_EQ(label->transform()->position().x, camera->transform()->position().x) << label->text();
        }
    }
}

// A runner who only holds the finger is told to steer as the first obstacle comes up, on the
// first level only; once he has steered, the hint never comes back.
TEST_F(Feedback, TheSteeringHintShowsOnLevelOneBeforeTheFirstSteerAndNeverAfter) {
    struct Case {
        int level;
        bool shows;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        engine.reset();
        // Written while no engine exists and before the next is made, so the new game starts with
        // this level in its preferences.
        prefs.store().SetInt("Level", c.level);
        engine = test::GameEngine();
        Frames(2);
        StartPlaying();
        const SteerReminder* reminder = Find("Canvas/PanelHUD/SteerReminder")->GetComponent<SteerReminder>();
        GameObject* hint = Find("Canvas/PanelHUD/SteerReminder/Hint");
        int shownAt = -1;
        // Stops at the first frame that shows the hint, when the run ends, or after 2 s. A
        // `shownAt` of -1 means the hint was not seen.
        for (int i = 0; i < 120 && GameController::IsPlaying() && shownAt < 0; ++i) {
            Frames(1);
            if (hint->activeInHierarchy()) shownAt = i;
        }
        EXPECT_EQ(shownAt >= 0, c.shows) << "as an obstacle comes within reach, before he runs into it";
        if (!c.shows) continue;
        EXPECT_TRUE(GameController::IsPlaying());
        // The finger slides right: the runner turns.
        const platform::Vector2 screen = engine->screenSize();
        // Moves the finger from 0.53 to at most 0.68 of the width in steps of 0.03, one per frame,
        // and stops as soon as the steer is recognised.
        for (int k = 1; k <= 6 && !reminder->steered(); ++k) {
            platform::InputOf(*engine).Push(platform::InputEvent::PointerMove(screen * platform::Vector2(0.5f + 0.03f * k, 0.5f)));
            Frames(1);
        }
        ASSERT_TRUE(reminder->steered());
        for (int i = 0; i < 300; ++i) {
            // After 10 frames the finger returns to the middle and rests there, so for the
            // remaining frames he is again only holding it, the situation that brought the hint up
            // before.
            if (i == 10) platform::InputOf(*engine).Push(platform::InputEvent::PointerMove(screen * platform::Vector2(0.5f, 0.5f)));
            Frames(1);
            // Fatal, so that a hint that returns is reported once with its frame and not again for
            // up to 300 frames.
            ASSERT_FALSE(hint->activeInHierarchy()) << "frame " << i << " after the first steer";
        }
    }
}

// A jump down stretches the runner as he springs off and squashes him as he lands, in his
// picture only: his hang points, bones and collider move exactly as they do without it.
TEST_F(Feedback, TheRunnerSquashesAndStretchesInHisPictureOnly) {
    // Indexed by `squashing`. Each frame adds the hang points in order and then the collider's
    // centre, so equal positions in the two lists belong to the same frame and the same part.
    std::vector<platform::Vector3> body[2];
    for (const bool squashing : {true, false}) {
        SCOPED_TRACE(squashing ? "squash and stretch" : "without");
        engine.reset();
        engine = test::GameEngine();
        Frames(2);
        StartPlaying();
        Frames(10);
        SquashStretch* squash = player()->GetComponent<SquashStretch>();
        ASSERT_TRUE(squash);
        squash->SetEnabled(squashing);
        const platform::Renderer* picture = player()->GetComponent<platform::Renderer>();
        // Both start at the resting height of 1, so they move only if the runner really grows
        // taller or shorter than that.
        float tallest = 1, shortest = 1;
        player()->JumpDown();
        // 90 frames, or 1.5 s, have to hold the take-off, the fall, the landing and the settling,
        // because the scale is expected to be exactly 1 afterwards.
        for (int i = 0; i < 90; ++i) {
            Frames(1);
            tallest = std::max(tallest, squash->height());
            shortest = std::min(shortest, squash->height());
            EXPECT_FLOAT_EQ(picture->drawScale().y, squashing ? squash->height() : 1);
            for (const platform::Ref<HangPoint>& point : player()->HangPoints) body[squashing].push_back(point->transform()->position());
            body[squashing].push_back(player()->GetComponent<platform::Collider>()->bounds().center);
        }
        if (squashing) {
            EXPECT_GT(tallest, 1.1f) << "stretched at the take-off";
            EXPECT_LT(shortest, 0.85f) << "squashed at the landing";
        }
        EXPECT_EQ(picture->drawScale().y, 1) << "and back at rest";
    }
    EXPECT_EQ(body[0], body[1]);
}

TEST_F(Feedback, AnObstacleHitBurstsWhereItStruck) {
    StartPlaying();
    const size_t before = platform::FindObjectsOfType<platform::ParticleSystem>().size();
    KillOnAnObstacle();
    Frames(1);
    const std::vector<platform::ParticleSystem*> after = platform::FindObjectsOfType<platform::ParticleSystem>();
    // Fatal because the next line reads the last element, which an empty list would not have. That
    // element is taken to be the new burst, so the search must list the newest object last.
    ASSERT_EQ(after.size(), before + 1);
    const platform::Vector3 at = after.back()->transform()->position();
    const platform::Vector3 runner = player()->transform()->position();
    // The obstacle was put at (0, 1, 1) from him, about 1.41 units away, so a burst at the contact
    // fits within 2 while one left at the world's origin would fail once he is further along.
    EXPECT_LT(glm::length(at - runner), 2.0f) << "at the runner's front, where he struck";
}

TEST_F(Feedback, ADiamondRisesAsAPlusOneAndPulsesTheCounterWhenItLands) {
    StartPlaying();
    GameObject* icon = Find("Canvas/DiamondCounter/Icon");
    const platform::Vector3 rest = icon->transform()->localScale();
    Diamond* diamond = GameObject::Create("TestDiamond")->AddComponent<Diamond>();
    diamond->transform()->SetPosition(player()->transform()->position() + platform::Vector3(0, 1, 2));
    // Called directly, so the pickup happens at once and the +1 can be looked for before another
    // frame runs.
    diamond->OnTriggerEnter(*player()->GetComponent<platform::Collider>());
    int risen = 0;
    for (platform::Text* slot : Find("Canvas/PlusPoints")->GetComponentsInChildren<platform::Text>()) {
        // Needs full opacity as well as the text, so a slot that holds "+1" but is faded does not
        // count.
        if (slot->text() == "+1" && slot->color().a == 1) ++risen;
    }
    EXPECT_EQ(risen, 1) << "one +1 on its way up";
    // Waits up to 1 s for the first change of scale, as the landing frame is not fixed. If the
    // icon does not change, the loop runs out and the next check fails.
    for (int i = 0; i < 60 && icon->transform()->localScale() == rest; ++i) Frames(1);
    EXPECT_GT(icon->transform()->localScale().x, rest.x) << "the counter swells as the diamond lands";
    // 20 frames are about 0.33 s, longer than the counter's 0.25 s pulse, so the icon must be back
    // at exactly its resting scale.
    Frames(20);
    EXPECT_EQ(icon->transform()->localScale(), rest) << "and settles";
}

}  // namespace
