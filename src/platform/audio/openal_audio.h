#pragma once
// The real output: OpenAL, which is OpenAL Soft natively and emscripten's OpenAL over Web Audio
// on the page, so both platforms play through the same code. The library mixes; this keeps a
// fixed set of kAudioVoices sources made at start and one buffer per clip, so a play only
// points a free source at a buffer.
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace platform {

class OpenAlAudio final : public AudioBackend {
public:
    // Null, with a message, when there is no output device or the library refuses a context.
    static std::unique_ptr<OpenAlAudio> Open(std::string& error);
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    bool Load(SoundId id, const SoundClip& clip, std::string& error) override;
    VoiceId Play(SoundId sound, const SoundPlay& play) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    void SetSuspended(bool suspended) override;
    void Resume() override;

    // Plays the library accepted since the start.
    long plays() const { return plays_; }
    // Whether this play is still sounding (false once its voice went to a later play).
    bool Sounding(VoiceId voice) const;

private:
    using Clock = std::chrono::steady_clock;

    OpenAlAudio() = default;
    int FreeVoice(Clock::time_point now) const;
    void PauseSources(bool pause);

    // OpenAL's ALCdevice and ALCcontext, whose declarations differ between the two libraries.
    void* device_ = nullptr;
    void* context_ = nullptr;
    std::vector<unsigned> buffers_;  // by SoundId; 0 for a clip the library refused
    std::vector<Clock::duration> lengths_;  // by SoundId, at pitch 1
    // When each voice's play runs out (max for a loop, min once stopped): kept here so that a
    // play finds a free voice without asking the library about every one.
    std::array<Clock::time_point, kAudioVoices> endsAt_{};
    Clock::time_point suspendedAt_{};
    std::array<unsigned, kAudioVoices> sources_{};
    std::array<uint32_t, kAudioVoices> generation_{};
    std::array<long, kAudioVoices> startedAt_{};
    long plays_ = 0;
    bool suspended_ = false;
    bool devicePause_ = false;  // the device can be paused as a whole
};

}  // namespace platform
