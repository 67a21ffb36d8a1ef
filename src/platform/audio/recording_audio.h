#pragma once
// A backend that plays nothing and keeps what was played: headless runs report it on their
// result line, tests read it back.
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

    const std::vector<Played>& played() const { return played_; }
    // Just the names, in order.
    std::vector<std::string> names() const;
    // How many times each sound started.
    std::map<std::string, int> counts() const;
    // Loops started and not stopped since.
    int loopsSounding() const;
    bool suspended() const { return suspended_; }
    void Clear() { played_.clear(); }

private:
    std::vector<std::string> names_;  // by SoundId
    std::vector<Played> played_;
    std::vector<VoiceId> loops_;
    VoiceId nextVoice_ = 1;
    bool suspended_ = false;
};

}  // namespace platform
