#pragma once
// The music under the game: the menu's pattern while the menu shows, the run's pattern while
// the player runs and crosses the finish, and, once a level ends, a rest for the fanfare or the
// sting before the menu's pattern comes back under the panel. It only listens to the game's
// state: it changes nothing of play and draws nothing from the game's random source. The
// sound switch, the page's first tap and the focus silence it as they do every sound.
#include <string>

#include "platform/core/component.h"
#include "platform/core/fields.h"

class GameMusic : public platform::Component {
public:
    std::string song = "audio/music.json";  // the song file, from the content folder
    std::string menuPattern = "menu";
    std::string playPattern = "run";
    float endRest = 2.5f;  // [Units: s] of silence after a level ends before the menu's pattern

    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;

    // The pattern wanted now, "" for silence.
    const std::string& WantedPattern() const;

private:
    float endedFor_ = 0;  // [Units: s] since the level ended
};
