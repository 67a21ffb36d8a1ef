// What sound costs the game thread: starting plays through platform::Audio on OpenAL (OpenAL
// Soft's null output, which mixes on the library's own thread as a real device would), with all
// kAudioVoices voices busy so every start takes the oldest voice. The goal: a frame that starts
// 32 sounds costs at most 0.05 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/openal_audio.h"
#include "platform/device/device.h"

namespace {

using namespace platform;

// Clips of a second each, so the voices are still busy when the next frame starts more.
std::vector<SoundClip> Clips(int count) {
    std::vector<SoundClip> clips;
    for (int i = 0; i < count; ++i) clips.push_back({"clip" + std::to_string(i), 22050, std::vector<int16_t>(22050, 500)});
    return clips;
}

class OpenAlOutput {
public:
    OpenAlOutput() {
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string error;
        audio_ = OpenAlAudio::Open(error);
        error_ = error;
        if (!audio_) return;
        Audio::Reset();
        Device::InstallAudio(audio_.get());
        Audio::LoadClips(Clips(kAudioVoices));
        for (int i = 0; i < kAudioVoices; ++i) ids_.push_back(Audio::Find("clip" + std::to_string(i)));
    }
    ~OpenAlOutput() {
        Device::InstallAudio(nullptr);
        Audio::Reset();
    }
    bool ok() const { return audio_ != nullptr; }
    const std::string& error() const { return error_; }
    const std::vector<SoundId>& ids() const { return ids_; }

private:
    std::unique_ptr<OpenAlAudio> audio_;
    std::string error_;
    std::vector<SoundId> ids_;
};

// One frame's worth: 32 sounds started at once, each with its own volume and pitch.
void BM_Frame32Plays(benchmark::State& state) {
    OpenAlOutput output;
    if (!output.ok()) {
        state.SkipWithError(output.error().c_str());
        return;
    }
    for (auto _ : state) {
        for (size_t i = 0; i < output.ids().size(); ++i) {
            SoundPlay play;
            play.volume = 0.5f + 0.01f * static_cast<float>(i);
            play.pitch = 0.8f + 0.02f * static_cast<float>(i);
            benchmark::DoNotOptimize(Audio::Play(output.ids()[i], play));
        }
    }
    state.SetItemsProcessed(state.iterations() * kAudioVoices);
}
BENCHMARK(BM_Frame32Plays)->Unit(benchmark::kMicrosecond);

// A busy frame of play: one new sound while all 32 voices sound.
void BM_OnePlayWith32Sounding(benchmark::State& state) {
    OpenAlOutput output;
    if (!output.ok()) {
        state.SkipWithError(output.error().c_str());
        return;
    }
    for (SoundId id : output.ids()) Audio::Play(id);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Audio::Play(output.ids()[next]));
        next = (next + 1) % output.ids().size();
    }
}
BENCHMARK(BM_OnePlayWith32Sounding)->Unit(benchmark::kMicrosecond);

// The lookup by name the game makes for every play.
void BM_FindByName(benchmark::State& state) {
    Audio::Reset();
    Audio::LoadClips(Clips(16));
    for (auto _ : state) benchmark::DoNotOptimize(Audio::Find("clip15"));
    Audio::Reset();
}
BENCHMARK(BM_FindByName);

}  // namespace

BENCHMARK_MAIN();
