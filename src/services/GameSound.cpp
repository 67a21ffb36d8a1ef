#include "services/GameSound.h"

#include <algorithm>
#include <cmath>

#include "flow/StaticState.h"
#include "platform/audio/audio.h"

namespace GameSound {

void Play(std::string_view name, float volume, float pitch) {
    platform::SoundPlay play;
    play.volume = volume;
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
