// The game's sounds on its own scene and its own clips, heard through the recording backend:
// which sound answers each moment, the sound switch, footsteps that follow the finger and the
// load, the diamond streak, and nothing from an old scene's routines after a reload.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "enemies/Enemy.h"
#include "flow/GameController.h"
#include "pickups/Brick.h"
#include "pickups/Diamond.h"
#include "pickups/XMultiplier.h"
#include "platform/audio/audio.h"
#include "platform/audio/music.h"
#include "platform/audio/recording_audio.h"
#include "platform/core/clone.h"
#include "platform/core/random.h"
#include "platform/device/device.h"
#include "platform/device/haptics.h"
#include "platform/input/input_module.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/rect_transform.h"
#include "player/HangPoint.h"
#include "player/Player.h"
#include "services/GameSettings.h"
#include "services/GameSound.h"
#include "services/SoundSettings.h"
#include "support/engine_fixture.h"
#include "support/game_fixture.h"

namespace {

using platform::GameObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::filesystem::path kSounds = std::filesystem::path(STAIRRUN_SOURCE_CONTENT_DIR) / "audio";

// Saved data in a temporary folder, the game's clips, a recording in place of the speakers.
class GameSoundTest : public ::testing::Test {
public:
    GameSoundTest() {
        platform::Audio::Reset();
        platform::Device::InstallAudio(&audio);
        platform::Device::InstallHaptics(&haptics);
        std::string error;
        EXPECT_TRUE(platform::Audio::LoadSounds(kSounds, error)) << error;
        Launch();
    }
    ~GameSoundTest() override {
        engine.reset();
        platform::Device::InstallAudio(nullptr);
        platform::Device::InstallHaptics(nullptr);
        platform::Audio::Reset();
    }

    void Launch() {
        engine.reset();
        platform::Random::InitState(14);  // the same course every run
        engine = test::GameEngine();
        Frames(2);
        audio.Clear();
    }
    void Frames(int count) { test::RunFrames(*engine, count); }
    void Press(platform::Vector2 viewport = {0.5f, 0.4f}) {
        platform::InputOf(*engine).Push(platform::InputEvent::PointerDown(viewport * engine->screenSize()));
    }
    void Release() { platform::InputOf(*engine).Push(platform::InputEvent::PointerUp({0, 0})); }
    // Taps a button of the canvas by its object's path.
    void TapButton(const std::string& path) {
        GameObject* button = Find(path);
        ASSERT_NE(button, nullptr) << path;
        const platform::Vector2 centre = button->GetComponent<platform::RectTransform>()->screenRect().center();
        platform::InputOf(*engine).Push(platform::InputEvent::PointerDown(centre));
        Frames(1);
        platform::InputOf(*engine).Push(platform::InputEvent::PointerUp(centre));
        Frames(1);
    }
    void StartPlaying() {
        Press();
        Frames(1);
        ASSERT_TRUE(GameController::IsPlaying());
    }
    static GameObject* Find(const std::string& path) { return test::FindByPath(path); }
    static Player* player() { return platform::FindObjectOfType<Player>(); }
    static platform::Collider& playerCollider() { return *player()->GetComponent<platform::Collider>(); }
    int Count(const std::string& name) const {
        const auto names = audio.names();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }

    test::TempPrefs prefs;
    platform::RecordingAudio audio;
    platform::RecordingHaptics haptics;
    std::unique_ptr<platform::Engine> engine;
};

struct Moment {
    const char* what;
    // Brings the game to the moment; the game is in play (finger held) when it is called.
    std::function<void(GameSoundTest&)> provoke;
    const char* sound;
};

// The course has diamonds only where its dice put them; these are the test's own.
Diamond* MakeDiamond() { return GameObject::Create("TestDiamond")->AddComponent<Diamond>(); }

GameObject* MakeObstacle() {
    GameObject* obstacle = GameObject::Create("TestObstacle");
    obstacle->SetTag("Obstacle");
    return obstacle;
}

// The level completed with these earnings, and the complete panel's entrance and count-up played out.
void CompleteWithEarnings(GameSoundTest& t, int earned) {
    GameController::Ins()->earnedDiamond = earned;
    GameController::State = LEVELEND;
    GameController::Ins()->LevelComplete();
    t.Frames(200);
}

const std::vector<Moment>& Moments() {
    static const std::vector<Moment> moments = {
        {"the tap that starts play", [](GameSoundTest&) {}, "tap"},
        {"a diamond picked up",
         [](GameSoundTest&) { MakeDiamond()->OnTriggerEnter(GameSoundTest::playerCollider()); },
         "diamond"},
        {"an enemy knocked off", [](GameSoundTest&) { platform::FindObjectsOfType<Enemy>().front()->Dead({0, 0, 5}); },
         "knock"},
        {"bricks tumbling",
         [](GameSoundTest&) { GameObject::Create("TestBrick")->AddComponent<Brick>()->Fall({0, 0, 1}); }, "bricks"},
        {"the jump down", [](GameSoundTest&) { GameSoundTest::player()->JumpDown(); }, "jump"},
        {"the landing that throws the riders off", [](GameSoundTest&) { GameSoundTest::player()->ExplosionEnemies(); },
         "land"},
        {"running into an obstacle",
         [](GameSoundTest&) {
             platform::Collision hit;
             hit.gameObject = MakeObstacle();
             hit.transform = hit.gameObject->transform();
             GameSoundTest::player()->OnCollisionEnter(hit);
         },
         "hit"},
        {"the game over", [](GameSoundTest&) { GameController::Ins()->GameOver(); }, "gameover"},
        {"a multiplier tile crossed",
         [](GameSoundTest&) {
             GameController::State = LEVELEND;
             platform::FindObjectsOfType<XMultiplier>().front()->OnTriggerEnter(GameSoundTest::playerCollider());
         },
         "tile"},
        {"the level complete",
         [](GameSoundTest&) {
             GameController::State = LEVELEND;
             GameController::Ins()->LevelComplete();
         },
         "complete"},
        {"the complete panel coming in", [](GameSoundTest& t) { CompleteWithEarnings(t, 3); }, "panel"},
        {"a step of the count-up", [](GameSoundTest& t) { CompleteWithEarnings(t, 3); }, "tick"},
        {"the count-up landing", [](GameSoundTest& t) { CompleteWithEarnings(t, 3); }, "reward"},
        {"an enemy settling on its hang point",
         [](GameSoundTest& t) {
             Enemy* enemy = platform::FindObjectsOfType<Enemy>().front();
             enemy->transform()->SetPosition(GameSoundTest::player()->transform()->position() + platform::Vector3(0, 0, 3));
             t.Frames(40);
         },
         "grab"},
    };
    return moments;
}

TEST_F(GameSoundTest, EachMomentOfPlayIsAnsweredByItsSound) {
    std::set<std::string> heard;
    for (const Moment& moment : Moments()) {
        SCOPED_TRACE(moment.what);
        ASSERT_NE(platform::Audio::Find(moment.sound), platform::kNoSound) << "no clip " << moment.sound << " in " << kSounds;
        Launch();
        StartPlaying();
        if (std::string(moment.sound) != "tap") audio.Clear();
        moment.provoke(*this);
        EXPECT_GE(Count(moment.sound), 1) << "heard: " << ::testing::PrintToString(audio.names());
        heard.insert(moment.sound);
        Release();
        Frames(1);
    }
    // The footsteps have a test of their own; the music's instruments are the song's.
    heard.insert("step");
    std::string error;
    ASSERT_TRUE(platform::Music::LoadSong(std::filesystem::path(STAIRRUN_SOURCE_CONTENT_DIR) / "audio" / "music.json", error))
        << error;
    for (const platform::SongInstrument& instrument : platform::Music::song()->instruments) heard.insert(instrument.clip);
    for (const platform::SoundClip& clip : platform::Audio::clips()) {
        EXPECT_TRUE(heard.count(clip.name)) << clip.name << ".wav is never played";
    }
}

TEST_F(GameSoundTest, TheSettingsButtonsAnswerWithATapAndDoNotStartPlay) {
    for (const char* button : {"Canvas/PanelMenu/SettingsButton", "Canvas/PanelMenu/SoundButton"}) {
        SCOPED_TRACE(button);
        Launch();
        GameController::Sound = true;
        platform::Audio::SetEnabled(true);
        TapButton(button);
        EXPECT_TRUE(GameController::IsStarting()) << "a tap on a settings button starts no game";
        if (std::string(button).find("Settings") != std::string::npos) {
            EXPECT_THAT(audio.names(), ElementsAre("tap"));
        }
    }
}

TEST_F(GameSoundTest, TheSwitchSilencesEverythingAndSurvivesAReloadAndARestart) {
    EXPECT_EQ(prefs.store().GetInt("Sound", -1), 1) << "a fresh install saves sound on";
    TapButton("Canvas/PanelMenu/SoundButton");
    EXPECT_FALSE(GameController::Sound);
    EXPECT_EQ(prefs.store().GetInt("Sound", -1), 0);
    EXPECT_TRUE(Find("Canvas/PanelMenu/SoundButton/Off")->activeInHierarchy());

    const auto playALevelsMoments = [this] {
        StartPlaying();
        Frames(60);
        player()->JumpDown();
        MakeDiamond()->OnTriggerEnter(playerCollider());
        GameController::Ins()->GameOver();
        Release();
        Frames(5);
    };
    playALevelsMoments();
    EXPECT_THAT(audio.names(), IsEmpty());

    engine->LoadScene(0);  // the retry
    Frames(2);
    EXPECT_FALSE(GameController::Sound);
    playALevelsMoments();
    EXPECT_THAT(audio.names(), IsEmpty()) << "still off after the scene reloads";

    // The next launch: a new process, whose switch starts on until the saved value is read.
    GameController::Sound = true;
    platform::Audio::SetEnabled(true);
    Launch();
    EXPECT_FALSE(GameController::Sound);
    EXPECT_TRUE(Find("Canvas/PanelMenu/SoundButton/Off")->activeInHierarchy());
    playALevelsMoments();
    EXPECT_THAT(audio.names(), IsEmpty()) << "still off at the next launch";

    Launch();
    TapButton("Canvas/PanelMenu/SoundButton");
    EXPECT_TRUE(GameController::Sound);
    EXPECT_THAT(audio.names(), ElementsAre("tap")) << "switched on, the tap is heard";
    EXPECT_FALSE(Find("Canvas/PanelMenu/SoundButton/Off")->activeInHierarchy());
}

TEST_F(GameSoundTest, SwitchingSoundOffStopsALoopAlreadySounding) {
    platform::SoundPlay loop;
    loop.loop = true;
    EXPECT_NE(platform::Audio::Play("step", loop), platform::kNoVoice);
    ASSERT_EQ(audio.loopsSounding(), 1);
    TapButton("Canvas/PanelMenu/SoundButton");
    EXPECT_EQ(audio.loopsSounding(), 0);
}

TEST_F(GameSoundTest, TheFanfareAndTheStingLeadAndWhatSoundsMeanwhilePlaysUnderThemYetPlays) {
    StartPlaying();
    for (const GameSound::LeadSound& lead : GameSound::kLeadSounds) {
        SCOPED_TRACE(lead.name);
        Frames(60);
        audio.Clear();
        GameSound::Play(lead.name);
        Frames(1);
        GameSound::Play("tap", 0.7f);
        Frames(static_cast<int>(lead.seconds * 60) + 1);
        GameSound::Play("tap", 0.7f);
        std::vector<platform::RecordingAudio::Played> played;
        for (const auto& p : audio.played()) {
            if (p.name == lead.name || p.name == "tap") played.push_back(p);
        }
        ASSERT_EQ(played.size(), 3u) << "every effect still plays, and counts";
        EXPECT_FLOAT_EQ(played[0].play.volume, 1.0f) << "the lead itself as asked";
        EXPECT_FLOAT_EQ(played[1].play.volume, 0.7f * GameSound::kUnderLead) << "under the lead";
        EXPECT_FLOAT_EQ(played[2].play.volume, 0.7f) << "after it, as asked";
    }
}

// The frames on which a footstep started.
std::vector<int64_t> StepFrames(const platform::RecordingAudio& audio) {
    std::vector<int64_t> frames;
    for (const auto& p : audio.played()) {
        if (p.name == "step") frames.push_back(p.frame);
    }
    return frames;
}

// The gaps between the steps of `frames` frames of running, with the run blend held at `load`
// (the riders the runner meets would change it otherwise).
std::vector<int64_t> StepGaps(GameSoundTest& t, float load, int frames) {
    t.audio.Clear();
    for (int i = 0; i < frames; ++i) {
        GameSoundTest::player()->anim->SetFloat(GameSoundTest::player()->hangCountID, load);
        t.Frames(1);
    }
    std::vector<int64_t> steps = StepFrames(t.audio), gaps;
    for (size_t i = 1; i < steps.size(); ++i) gaps.push_back(steps[i] - steps[i - 1]);
    return gaps;
}

TEST_F(GameSoundTest, FootstepsFollowTheFingerAndSlowUnderLoad) {
    StartPlaying();
    // Running on the spot: however long the test holds, he meets no obstacle and no rider.
    player()->speed = 0;
    // The light run steps every 0.29 s (17 or 18 frames), the fully loaded one every 0.46 s.
    for (int64_t gap : StepGaps(*this, 0.0f, 60)) EXPECT_TRUE(gap == 17 || gap == 18) << gap;
    const std::vector<int64_t> heavy = StepGaps(*this, 1.0f, 60);
    ASSERT_FALSE(heavy.empty());
    for (int64_t gap : heavy) EXPECT_TRUE(gap == 27 || gap == 28) << gap;
    for (const auto& p : audio.played()) {
        if (p.name == "step") {
            EXPECT_LT(p.play.pitch, 1.0f) << "the loaded steps sound deeper";
        }
    }

    // A steering finger lifted for a moment keeps the stride: no extra step as it comes down.
    audio.Clear();
    while (StepFrames(audio).empty()) Frames(1);
    Release();
    Frames(3);
    Press();
    Frames(3);
    EXPECT_EQ(StepFrames(audio).size(), 1u);
    Frames(30);
    EXPECT_EQ(StepFrames(audio).size(), 2u) << "the next step falls in the rhythm";

    Release();
    Frames(1);
    audio.Clear();
    Frames(120);
    EXPECT_THAT(StepFrames(audio), IsEmpty()) << "no step once the finger is lifted";

    Press();
    Frames(1);
    EXPECT_EQ(StepFrames(audio).size(), 1u) << "the first step falls with the finger";
}

TEST_F(GameSoundTest, NoFootstepsInTheAirOrInTheMenu) {
    Press();  // the tap that leaves the menu; the finger stays down
    Frames(1);
    player()->JumpDown();
    audio.Clear();
    Frames(40);  // within the 1.1 s jump
    EXPECT_THAT(StepFrames(audio), IsEmpty());
}

TEST_F(GameSoundTest, DiamondsChimeHigherThroughAQuickStreakAndStartOverAfterAPause) {
    StartPlaying();
    const auto pick = [&](int) {
        MakeDiamond()->OnTriggerEnter(playerCollider());
        return audio.played().back().play.pitch;
    };
    audio.Clear();
    const float first = pick(0);
    Frames(12);
    const float second = pick(1);
    Frames(12);
    const float third = pick(2);
    EXPECT_FLOAT_EQ(first, 1.0f);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    Frames(60);  // a second's pause ends the streak
    EXPECT_FLOAT_EQ(pick(3), 1.0f);
}

TEST_F(GameSoundTest, AnOldScenesRoutineMakesNoSoundAfterTheReload) {
    // An enemy put beside the runner claims a hang point and glides onto it for 0.3 s; the
    // grab sounds at the glide's end, from the glide's routine.
    const auto startAGlide = [this] {
        StartPlaying();
        Enemy* enemy = platform::FindObjectsOfType<Enemy>().front();
        enemy->transform()->SetPosition(player()->transform()->position() + platform::Vector3(0, 0, 3));
        for (int i = 0; i < 30 && !enemy->currentHangPoint(); ++i) Frames(1);
        ASSERT_NE(enemy->currentHangPoint(), nullptr);
        ASSERT_EQ(Count("grab"), 0) << "still gliding";
    };
    startAGlide();
    audio.Clear();
    Frames(30);
    ASSERT_GE(Count("grab"), 1) << "the glide, left alone, ends with its grab";

    Launch();
    startAGlide();
    audio.Clear();
    engine->LoadScene(0);
    Frames(60);
    EXPECT_EQ(Count("grab"), 0) << "heard: " << ::testing::PrintToString(audio.names());
}

}  // namespace
