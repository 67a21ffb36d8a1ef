/*
 * Loads the song once at the start, then each frame compares the pattern the game state asks for
 * with the one playing and switches only when they differ.
 */
#include "services/GameMusic.h"

#include "flow/GameController.h"
#include "platform/audio/music.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

REGISTER_COMPONENT(GameMusic);

void GameMusic::Fields(platform::FieldVisitor& f) {
    f("song", song);
    f("menuPattern", menuPattern);
    f("playPattern", playPattern);
    f("endRest", endRest);
}

void GameMusic::Start() {
    const std::filesystem::path& content = platform::Engine::Current().options().contentDir;
    if (content.empty()) return;
    std::string error;
    if (!platform::Music::LoadSong(content / song, error)) {
        platform::Log::Error(platform::Concat(gameObject()->Path(), ": GameMusic plays no music: ", error));
    }
}

const std::string& GameMusic::WantedPattern() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string silence;
    if (GameController::IsStarting()) return menuPattern;
    if (GameController::IsPlaying() || GameController::IsLevelEnd()) return playPattern;
    return endedFor_ < endRest ? silence : menuPattern;
}

void GameMusic::Update() {
    // Unscaled, so the music and the rest after a level go on while the time scale is 0.
    const float delta = platform::Time::unscaledDeltaTime();
    const bool ended = GameController::IsCompleted() || GameController::IsGameOver();
    // Any state other than completed or game over resets the count, so each ending gets its full
    // rest.
    endedFor_ = ended ? endedFor_ + delta : 0;
    const std::string& wanted = WantedPattern();
    if (wanted.empty()) {
        platform::Music::Stop();
    } else if (platform::Music::playing() != wanted) {
        platform::Music::Play(wanted);
    }
    platform::Music::Update(delta);
}
