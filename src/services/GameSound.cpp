#include "services/GameSound.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace GameSound {
namespace {

int64_t CurrentFrame() {
    return platform::Engine::HasCurrent() ? platform::Engine::Current().time().frameCount() : -1;
}

// The frame each sound last started in, by SoundId (the game has fewer sounds than this).
std::array<int64_t, 64>& LastStart() {
    static std::array<int64_t, 64> last = [] {
        std::array<int64_t, 64> a{};
        a.fill(-2);
        return a;
    }();
    return last;
}

struct Streak {
    float last = -1000;
    int length = 0;
};

}  // namespace

void Play(std::string_view name, float volume, float pitch) {
    const platform::SoundId sound = platform::Audio::Find(name);
    if (sound == platform::kNoSound) return;
    const int64_t frame = CurrentFrame();
    if (static_cast<size_t>(sound) < LastStart().size()) {
        int64_t& last = LastStart()[static_cast<size_t>(sound)];
        if (frame >= 0 && last == frame) return;
        last = frame;
    }
    platform::SoundPlay play;
    play.volume = volume;
    play.pitch = pitch;
    platform::Audio::Play(sound, play);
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
