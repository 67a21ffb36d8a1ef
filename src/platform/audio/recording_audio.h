#pragma once
// A backend that plays nothing and keeps what was played: headless runs report the effects on
// their result line, tests read them back. The music is kept apart from the effects (it is
// never counted): what was scheduled, when, at which gain. Its music clock stands in for a
// sound card that plays one frame's worth each frame: PumpMusic moves it on by the current
// engine frame's unscaled length.
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace platform {

class RecordingAudio final : public AudioBackend {
public:
    struct Played {
        std::string name;
        int64_t frame;  // the engine frame it started in; -1 without an engine
        SoundPlay play;
        VoiceId voice;
    };

    bool Load(SoundId id, const SoundClip& clip, std::string& error) override;
    VoiceId Play(SoundId sound, const SoundPlay& play) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    void SetSuspended(bool suspended) override { suspended_ = suspended; }

    struct Scheduled {
        std::string name;
        double at;  // [Units: s] on the music clock
        SoundPlay play;
        double clock;  // the music clock when it was scheduled
    };
    // A real output mixes this far ahead of what it plays. [Units: s]
    static constexpr double kMusicLead = 0.25;
    // The newest scheduled notes kept; a long headless run forgets older ones.
    static constexpr size_t kKeptScheduled = 4096;

    double musicHorizon() override { return musicClock_ + kMusicLead; }
    void ScheduleMusic(SoundId sound, const SoundPlay& play, double at) override;
    void PumpMusic() override;
    void SetMusicGain(float gain) override { musicGain_ = gain; }
    void StopMusic() override { ++musicStops_; }

    const std::vector<Played>& played() const { return played_; }
    // Just the names, in order.
    std::vector<std::string> names() const;
    // How many times each sound started.
    std::map<std::string, int> counts() const;
    // Loops started and not stopped since.
    int loopsSounding() const;
    bool suspended() const { return suspended_; }
    void Clear() {
        played_.clear();
        scheduled_.clear();
    }

    const std::vector<Scheduled>& scheduled() const { return scheduled_; }
    double musicClock() const { return musicClock_; }
    // Moves the music clock on without an engine frame; for tests.
    void AdvanceMusicClock(double seconds) { musicClock_ += seconds; }
    float musicGain() const { return musicGain_; }
    int musicStops() const { return musicStops_; }

private:
    std::vector<std::string> names_;  // by SoundId
    std::vector<Played> played_;
    std::vector<VoiceId> loops_;
    VoiceId nextVoice_ = 1;
    bool suspended_ = false;
    std::vector<Scheduled> scheduled_;
    double musicClock_ = 0;
    float musicGain_ = 1;
    int musicStops_ = 0;
};

}  // namespace platform
