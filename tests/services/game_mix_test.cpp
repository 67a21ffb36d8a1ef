// The mix of a whole level as the game plays it: the bot plays level 1 on the game's scene and
// clips into the recording backend, and what sounds in each frame is summed as powers (each
// clip K-weighted, as loudness meters weigh it, at the volume it was played at, frame by frame
// of it). Read as a meter reads momentary loudness (0.4 s windows), the completion must be the
// loudest moment of the level by a margin a player hears, the riders still grabbing on at the
// finish included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bot/Autoplay.h"
#include "flow/GameController.h"
#include "platform/audio/audio.h"
#include "platform/audio/recording_audio.h"
#include "platform/core/random.h"
#include "platform/device/device.h"
#include "platform/input/input_module.h"
#include "support/game_fixture.h"

namespace {

constexpr int kSeed = 9;              // a course the bot completes
constexpr int kMaxFrames = 60 * 60;   // a level takes about 15 s
constexpr int kFramesAfter = 60 * 3;  // the fanfare, the count-up and the panel's first seconds

// One second-order section, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting of loudness meters (as tools/make-sounds.py measures): a +4 dB shelf above
// about 1.7 kHz, then a high-pass at 38 Hz, designed for `rate`.
std::vector<double> KWeighted(const platform::SoundClip& clip) {
    const double rate = clip.sampleRate;
    double k = std::tan(M_PI * 1681.974450955533 / rate), q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(M_PI * 38.13547087602444 / rate);
    q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    std::vector<double> out;
    for (int16_t s : clip.samples) out.push_back(highPass(shelf(s / 32768.0)));
    return out;
}

// A clip's K-weighted power in each frame's slice of it [Units: full scale squared], played at `pitch`.
std::vector<double> PowerPerFrame(const platform::SoundClip& clip, float pitch) {
    const std::vector<double> weighted = KWeighted(clip);
    const double slice = clip.sampleRate / 60.0 * pitch;
    std::vector<double> frames;
    for (double at = 0; at < static_cast<double>(weighted.size()); at += slice) {
        const size_t from = static_cast<size_t>(at), to = std::min(weighted.size(), static_cast<size_t>(at + slice));
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += weighted[i] * weighted[i];
        frames.push_back(sum / slice);
    }
    return frames;
}

TEST(GameMix, TheCompletionIsTheLoudestMomentOfALevel) {
    test::TempPrefs prefs;
    platform::RecordingAudio audio;
    platform::Audio::Reset();
    platform::Device::InstallAudio(&audio);
    std::string error;
    ASSERT_TRUE(platform::Audio::LoadSounds(std::filesystem::path(STAIRRUN_SOURCE_CONTENT_DIR) / "audio", error)) << error;
    platform::Random::InitState(kSeed);
    platform::Random::MakeClockSeedsRepeatable(kSeed);
    std::unique_ptr<platform::Engine> engine = test::GameEngine();
    platform::BotOptions options;
    options.levels = 1;
    Autoplay bot(options);
    platform::SetInputSource(*engine, &bot);
    int frame = 0, completedAt = -1;
    for (; frame < kMaxFrames && (completedAt < 0 || frame < completedAt + kFramesAfter); ++frame) {
        test::RunFrames(*engine, 1);
        if (completedAt < 0 && GameController::IsCompleted()) completedAt = frame;
    }
    platform::SetInputSource(*engine, nullptr);
    ASSERT_GE(completedAt, 0) << "the bot did not complete the level";

    // What sounds in each frame, summed as powers, each effect at the volume it was played at.
    std::vector<double> power(static_cast<size_t>(frame) + 1, 0.0);
    int64_t fanfareFrom = -1, fanfareTo = -1;
    for (const platform::RecordingAudio::Played& play : audio.played()) {
        const platform::SoundClip& clip = platform::Audio::clips()[static_cast<size_t>(platform::Audio::Find(play.name))];
        const std::vector<double> slices = PowerPerFrame(clip, play.play.pitch);
        if (play.name == "complete") {
            fanfareFrom = play.frame;
            fanfareTo = play.frame + static_cast<int64_t>(slices.size());
        }
        for (size_t i = 0; i < slices.size() && play.frame + static_cast<int64_t>(i) <= frame; ++i) {
            power[static_cast<size_t>(play.frame) + i] += slices[i] * play.play.volume * play.play.volume;
        }
    }
    ASSERT_GE(fanfareFrom, 0) << "the fanfare played";
    // Momentary loudness, as meters show a moment: 0.4 s windows.
    constexpr int kWindow = 24;
    const auto lufs = [](double p) { return -0.691 + 10 * std::log10(std::max(p, 1e-12)); };
    double fanfare = -100, others = -100;
    int64_t loudestOther = -1;
    for (int64_t f = 0; f + kWindow <= static_cast<int64_t>(power.size()); ++f) {
        double sum = 0;
        for (int64_t i = f; i < f + kWindow; ++i) sum += power[static_cast<size_t>(i)];
        const double loudness = lufs(sum / kWindow);
        const bool overlapsFanfare = f < fanfareTo && f + kWindow > fanfareFrom;
        if (overlapsFanfare) fanfare = std::max(fanfare, loudness);
        if (!overlapsFanfare && loudness > others) {
            others = loudness;
            loudestOther = f;
        }
    }
    EXPECT_GE(fanfare - others, 3.0) << "fanfare " << fanfare << " LUFS at frame " << fanfareFrom
                                     << ", the loudest other moment " << others << " LUFS from frame " << loudestOther;
    platform::Device::InstallAudio(nullptr);
    platform::Audio::Reset();
}

}  // namespace
