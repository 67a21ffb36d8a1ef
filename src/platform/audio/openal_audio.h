#pragma once
// The real output: OpenAL, which is OpenAL Soft natively and emscripten's OpenAL over Web Audio
// on the page, so both platforms play through the same code. The library mixes the effects;
// this keeps a fixed set of kAudioVoices sources made at start and one buffer per clip, so a
// play only points a free source at a buffer. The music has a source of its own, fed a queue
// of short blocks mixed here (music_mixer.h), so its notes start to the sample.
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/music_mixer.h"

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

    // The music's blocks: kMusicBlocks of kMusicBlock samples queued ahead, about 0.28 s, so a
    // frame that takes a quarter of a second still finds music queued.
    static constexpr int kMusicRate = 22050;  // [Units: Hz]
    static constexpr int kMusicBlock = 1024;  // [Units: samples]
    static constexpr int kMusicBlocks = 6;
    double musicHorizon() override;
    void ScheduleMusic(SoundId sound, const SoundPlay& play, double at) override;
    void PumpMusic() override;
    void SetMusicGain(float gain) override;
    void StopMusic() override;
    // Music blocks handed to the library since the start.
    long musicBlocks() const { return musicBlocks_; }

    // Plays the library accepted since the start.
    long plays() const { return plays_; }
    // Whether this play is still sounding (false once its voice went to a later play).
    bool Sounding(VoiceId voice) const;

private:
    using Clock = std::chrono::steady_clock;

    OpenAlAudio() = default;
    int FreeVoice(Clock::time_point now) const;
    void PauseSources(bool pause);
    // Takes back the blocks the library has played.
    void ReclaimMusicBlocks();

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
    unsigned musicSource_ = 0;
    std::array<unsigned, kMusicBlocks> musicBuffers_{};
    std::array<unsigned, kMusicBlocks> freeMusicBuffers_{};
    int freeMusic_ = 0;  // how many of freeMusicBuffers_ are free
    MusicMixer mixer_{kMusicRate};
    std::array<int16_t, kMusicBlock> musicBlock_{};
    long musicBlocks_ = 0;
    bool devicePause_ = false;  // the device can be paused as a whole
};

}  // namespace platform
