#pragma once
// The music's own mixer: clips started at exact sample positions, summed into blocks of 16-bit
// samples that a streaming output plays one after the other. Effects start when the game asks,
// give or take a frame; a beat cannot, so the music is mixed here, to the sample, and the
// output only queues the blocks. Fixed voices and buffers: scheduling and mixing never allocate.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace platform {

class MusicMixer {
public:
    static constexpr int kVoices = 24;
    static constexpr int kMaxBlock = 4096;  // [Units: samples]

    explicit MusicMixer(int sampleRate) : rate_(sampleRate) {}

    // Keeps a copy of the clip's samples for the music's use.
    void Load(SoundId id, const SoundClip& clip);
    // Starts the clip at the absolute sample `start` (one already past starts at the next block's
    // beginning). With every voice busy, the one that started first gives way.
    void Schedule(SoundId sound, float volume, float pitch, int64_t start);
    // The next `count` samples (at most kMaxBlock), from position() on.
    void Render(int16_t* out, int count);
    // Drops every voice; the position goes on.
    void Clear();

    int64_t position() const { return position_; }
    int rate() const { return rate_; }
    int sounding() const;

private:
    struct Clip {
        std::vector<int16_t> samples;
        double rateRatio = 1;  // the clip's sample rate over the mixer's
    };
    struct Voice {
        bool active = false;
        SoundId clip = kNoSound;
        int64_t start = 0;
        double read = 0;  // position in the clip's samples
        double step = 1;  // clip samples per output sample
        float gain = 1;
    };

    void MixVoice(Voice& voice, int count);

    int rate_;
    int64_t position_ = 0;
    std::vector<Clip> clips_;  // by SoundId
    std::array<Voice, kVoices> voices_{};
    std::array<float, kMaxBlock> mix_{};
};

}  // namespace platform
