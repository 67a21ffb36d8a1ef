#include "services/GameSound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace GameSound {
namespace {

struct Streak {
    float last = -1000;
    int length = 0;
};

struct Lead {
    float from = 0;
    float until = -1;  // [Units: s of unscaled time]
};

float Now() { return platform::Engine::HasCurrent() ? platform::Time::unscaledTime() : 0; }

}  // namespace

float MixedVolume(std::string_view name, float volume, float now) {
    static Lead lead;
    for (const LeadSound& sound : kLeadSounds) {
        if (name == sound.name) {
            lead = {now, now + sound.seconds};
            return volume;
        }
    }
    // A clock that went back is a new engine's, and no lead of the old one holds.
    const bool leading = now >= lead.from && now < lead.until;
    return leading ? volume * kUnderLead : volume;
}

void Play(std::string_view name, float volume, float pitch) {
    platform::SoundPlay play;
    play.volume = MixedVolume(name, volume, Now());
    play.pitch = pitch;
    platform::Audio::Play(name, play);
}

float DiamondPitch(float now) {
    static Streak streak;
    // A clock that went back is a new scene's, and a new streak.
    const bool quick = now >= streak.last && now - streak.last <= kDiamondStreakGap;
    streak.length = quick ? std::min(streak.length + 1, kDiamondStreakTop) : 0;
    streak.last = now;
    return std::pow(2.0f, static_cast<float>(streak.length) / 12.0f);
}

}  // namespace GameSound
