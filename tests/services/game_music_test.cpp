// The game's music on its own scene, song and clips, heard through the recording backend:
// which pattern plays under the menu, the run, and the end of a level; the sound button
// silences it; the song's every instrument is a clip of the sounds folder.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "flow/GameController.h"
#include "platform/audio/audio.h"
#include "platform/audio/music.h"
#include "platform/audio/recording_audio.h"
#include "platform/core/random.h"
#include "platform/device/device.h"
#include "platform/input/input_module.h"
#include "platform/ui/rect_transform.h"
#include "services/GameMusic.h"
#include "support/game_fixture.h"

namespace {

using ::testing::IsEmpty;

// Each test gets a freshly built engine on a cleared process-wide audio state, with `audio`
// recording what would reach the speakers. The set-up uses EXPECT, as a constructor cannot hold
// the ASSERT macros, which return from the function.
class GameMusicTest : public ::testing::Test {
public:
    GameMusicTest() {
        platform::Audio::Reset();
        platform::Device::InstallAudio(&audio);
        std::string error;
        EXPECT_TRUE(platform::Audio::LoadSounds(std::filesystem::path(STAIRRUN_SOURCE_CONTENT_DIR) / "audio", error)) << error;
        // Seeded before the engine is built, so whatever the scene draws at random while loading
        // is the same on each run.
        platform::Random::InitState(14);
        engine = test::GameEngine();
        Frames(2);
    }
    ~GameMusicTest() override {
        // The engine goes first, while the recorder it plays into is still installed.
        engine.reset();
        platform::Device::InstallAudio(nullptr);
        platform::Audio::Reset();
    }
    void Frames(int count) { test::RunFrames(*engine, count); }
    // Press and release fall in separate frames, so a tap advances the game by two frames.
    void Tap(platform::Vector2 at) {
        platform::InputOf(*engine).Push(platform::InputEvent::PointerDown(at));
        Frames(1);
        platform::InputOf(*engine).Push(platform::InputEvent::PointerUp(at));
        Frames(1);
    }
    platform::Vector2 ButtonCentre(const std::string& path) {
        platform::GameObject* button = test::FindByPath(path);
        EXPECT_NE(button, nullptr) << path;
        return button ? button->GetComponent<platform::RectTransform>()->screenRect().center() : platform::Vector2{};
    }
    // The instruments scheduled since the last Clear.
    int Scheduled() const { return static_cast<int>(audio.scheduled().size()); }

    test::TempPrefs prefs;
    platform::RecordingAudio audio;
    // Declared last so that it is destroyed before the preferences and the recorder, even without
    // the explicit reset.
    std::unique_ptr<platform::Engine> engine;
};

TEST_F(GameMusicTest, TheSongsInstrumentsArePlayedAndItsPatternsAreTheScenes) {
    const platform::Song* song = platform::Music::song();
    ASSERT_NE(song, nullptr) << "the scene's GameMusic loads the song";
    for (const platform::SongInstrument& instrument : song->instruments) {
        EXPECT_NE(platform::Audio::Find(instrument.clip), platform::kNoSound) << instrument.name << ": " << instrument.clip;
    }
    // The pattern names are plain strings on the component; one that the song lacks would come
    // back from Find as null.
    const GameMusic* music = platform::FindObjectOfType<GameMusic>();
    ASSERT_NE(music, nullptr);
    EXPECT_NE(song->Find(music->menuPattern), nullptr) << music->menuPattern;
    EXPECT_NE(song->Find(music->playPattern), nullptr) << music->playPattern;
}

TEST_F(GameMusicTest, MenuRunAndARestAfterTheLevelEndsBeforeTheMenusMusicComesBack) {
    const GameMusic* music = platform::FindObjectOfType<GameMusic>();
    ASSERT_NE(music, nullptr);
    Frames(30);
    EXPECT_EQ(platform::Music::playing(), music->menuPattern);
    EXPECT_GT(Scheduled(), 0);
    EXPECT_THAT(audio.counts(), IsEmpty()) << "the music counts as no effect";

    // The pointer goes down and is never released, so the finger stays on the screen for the rest
    // of the test.
    platform::InputOf(*engine).Push(platform::InputEvent::PointerDown(engine->screenSize() * platform::Vector2(0.5f, 0.4f)));
    Frames(2);
    ASSERT_TRUE(GameController::IsPlaying());
    EXPECT_EQ(platform::Music::playing(), music->playPattern);

    struct Ending {
        const char* what;
        void (*end)();
    };
    const Ending endings[] = {
        {"game over", [] { GameController::Ins()->GameOver(); }},
        {"level complete",
         [] {
             // A level is completed from LEVELEND, whereas the game over above comes straight from
             // PLAYING.
             GameController::State = LEVELEND;
             GameController::Ins()->LevelComplete();
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        // Both endings run in the same scene without a reload, so the state the previous one left
        // has to be put back to PLAYING first.
        GameController::State = PLAYING;
        Frames(2);
        ending.end();
        Frames(2);
        EXPECT_EQ(platform::Music::playing(), "") << "the fanfare or the sting alone";
        // With the two frames already run, this stops 8 frames short of the rest's end; the 20
        // frames below then reach 12 past it. The margins absorb rounding and the frame on which
        // the change is noticed.
        Frames(static_cast<int>(music->endRest * 60) - 10);
        EXPECT_EQ(platform::Music::playing(), "");
        Frames(20);
        EXPECT_EQ(platform::Music::playing(), music->menuPattern) << "under the panel, after the rest";
    }
}

TEST_F(GameMusicTest, TheSoundButtonSilencesTheMusicAndBringsItBack) {
    Frames(30);
    // Shows that music was sounding, without which the silence below would prove nothing.
    ASSERT_GT(Scheduled(), 0);
    const platform::Vector2 button = ButtonCentre("Canvas/PanelMenu/SoundButton");
    Tap(button);
    ASSERT_FALSE(GameController::Sound);
    // Drops what was scheduled before and during the tap, so the count covers only the two seconds
    // after it.
    audio.Clear();
    Frames(120);
    EXPECT_EQ(Scheduled(), 0) << "switched off: no music voice";
    Tap(button);
    ASSERT_TRUE(GameController::Sound);
    Frames(60);
    EXPECT_GT(Scheduled(), 0);

    // The next launch, with Sound=0 saved: not a note, from the first frame on.
    engine.reset();
    // The audio switch outlives the engine, so it is turned on by hand, and GameController::Sound
    // is still true from above. The silence can then come only from the saved 0, written before
    // the new engine starts.
    platform::Audio::SetEnabled(true);
    prefs.store().SetInt("Sound", 0);
    engine = test::GameEngine();
    audio.Clear();
    Frames(120);
    EXPECT_FALSE(GameController::Sound);
    EXPECT_EQ(Scheduled(), 0);
}

}  // namespace
