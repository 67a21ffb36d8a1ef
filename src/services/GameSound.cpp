#include "services/GameSound.h"

#include <algorithm>
#include <cmath>

#include "flow/StaticState.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace GameSound {
namespace {

float Now() { return platform::Engine::HasCurrent() ? platform::Time::unscaledTime() : 0; }

}  // namespace

float MixedVolume(std::string_view name, float volume, float now) {
    float& from = staticGameState.leadSoundFrom;
    float& until = staticGameState.leadSoundUntil;
    for (const LeadSound& sound : kLeadSounds) {
        if (name == sound.name) {
            from = now;
            until = now + sound.seconds;
            return volume;
        }
    }
    // A clock that went back is a new engine's, and no lead of the old one holds.
    const bool leading = now >= from && now < until;
    return leading ? volume * kUnderLead : volume;
}

void Play(std::string_view name, float volume, float pitch) {
    platform::SoundPlay play;
    play.volume = MixedVolume(name, volume, Now());
    play.pitch = pitch;
    platform::Audio::Play(name, play);
}

float DiamondPitch(float now) {
    float& last = staticGameState.diamondStreakLast;
    int& length = staticGameState.diamondStreakLength;
    // A clock that went back is a new scene's, and a new streak.
    const bool quick = now >= last && now - last <= kDiamondStreakGap;
    length = quick ? std::min(length + 1, kDiamondStreakTop) : 0;
    last = now;
    return std::pow(2.0f, static_cast<float>(length) / 12.0f);
}

}  // namespace GameSound
