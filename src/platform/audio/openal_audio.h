#pragma once
// The real output: OpenAL, which is OpenAL Soft natively and emscripten's OpenAL over Web Audio
// on the page, so both platforms play through the same code. The library mixes; this keeps a
// fixed set of kAudioVoices sources made at start and one buffer per clip, so a play only
// points a free source at a buffer.
#include <array>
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

private:
    OpenAlAudio() = default;
    int FreeVoice() const;
    void PauseSources(bool pause);

    // OpenAL's ALCdevice and ALCcontext, whose declarations differ between the two libraries.
    void* device_ = nullptr;
    void* context_ = nullptr;
    std::vector<unsigned> buffers_;  // by SoundId; 0 for a clip the library refused
    std::array<unsigned, kAudioVoices> sources_{};
    std::array<uint32_t, kAudioVoices> generation_{};
    std::array<long, kAudioVoices> startedAt_{};
    long plays_ = 0;
    bool suspended_ = false;
    bool devicePause_ = false;  // the device can be paused as a whole
};

}  // namespace platform
