/*
 * Mixes scheduled clips into consecutive blocks of 16-bit samples, on a clock that is simply the
 * count of samples rendered so far. Load keeps the samples, Schedule puts a clip on a voice, and
 * Render sums the active voices and moves the position on, so a block's notes must be scheduled
 * before it is rendered.
 */
#include "platform/audio/music_mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

void MusicMixer::Load(SoundId id, const SoundClip& clip) {
    if (id < 0) return;
    if (static_cast<size_t>(id) >= clips_.size()) clips_.resize(static_cast<size_t>(id) + 1);
    Clip& kept = clips_[static_cast<size_t>(id)];
    kept.samples = clip.samples;
    // A 22050 Hz clip in a 44100 Hz mixer gets 0.5: at pitch 1 the voice moves half a clip sample
    // per output sample.
    kept.rateRatio = clip.sampleRate > 0 ? static_cast<double>(clip.sampleRate) / rate_ : 1.0;
}

void MusicMixer::Schedule(SoundId sound, float volume, float pitch, int64_t start) {
    if (sound < 0 || static_cast<size_t>(sound) >= clips_.size() || clips_[static_cast<size_t>(sound)].samples.empty()) {
        return;
    }
    Voice* slot = &voices_[0];
    for (Voice& voice : voices_) {
        if (!voice.active) {
            slot = &voice;
            break;
        }
        if (voice.start < slot->start) slot = &voice;
    }
    *slot = {true, sound, std::max(start, position_), 0.0,
             std::clamp(pitch, 0.25f, 4.0f) * clips_[static_cast<size_t>(sound)].rateRatio, std::clamp(volume, 0.0f, 1.0f)};
}

void MusicMixer::MixVoice(Voice& voice, int count) {
    // Negative once the voice began in an earlier block: mixing then starts at index 0 and `read`
    // carries on. An offset of 100 leaves the block's first 100 samples alone.
    const int64_t offset = voice.start - position_;
    if (offset >= count) return;
    const std::vector<int16_t>& samples = clips_[static_cast<size_t>(voice.clip)].samples;
    const double last = static_cast<double>(samples.size() - 1);
    const float gain = voice.gain / 32768.0f;
    for (int i = static_cast<int>(std::max<int64_t>(0, offset)); i < count; ++i) {
        // Interpolation also reads the sample after `at`, so the voice ends on reaching the last
        // index.
        if (voice.read >= last) {
            voice.active = false;
            return;
        }
        const size_t at = static_cast<size_t>(voice.read);
        const float frac = static_cast<float>(voice.read - static_cast<double>(at));
        mix_[static_cast<size_t>(i)] += gain * (static_cast<float>(samples[at]) * (1 - frac) + static_cast<float>(samples[at + 1]) * frac);
        voice.read += voice.step;
    }
}

void MusicMixer::Render(int16_t* out, int count) {
    count = std::clamp(count, 0, kMaxBlock);
    std::fill(mix_.begin(), mix_.begin() + count, 0.0f);
    for (Voice& voice : voices_) {
        if (voice.active) MixVoice(voice, count);
    }
    for (int i = 0; i < count; ++i) {
        // The upper limit stays one step under 1, because 1.0 * 32768 does not fit in int16_t.
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mix_[static_cast<size_t>(i)], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    }
    position_ += count;
}

void MusicMixer::Clear() {
    for (Voice& voice : voices_) voice.active = false;
}

int MusicMixer::sounding() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

}  // namespace platform
