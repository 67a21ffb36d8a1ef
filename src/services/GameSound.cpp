#include "services/GameSound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"

namespace GameSound {
namespace {

struct Streak {
    float last = -1000;
    int length = 0;
};

}  // namespace

void Play(std::string_view name, float volume, float pitch) {
    platform::SoundPlay play;
    play.volume = volume;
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
