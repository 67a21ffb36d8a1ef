/*
 * Answers the audio backend's calls by writing them down instead of sounding them. Load ties an id
 * to its clip's name, and Play and ScheduleMusic look that name up to store with each record.
 * Voices still sounding are tracked for loops alone, while the music clock moves only through
 * PumpMusic or by hand from a test.
 */
#include "platform/audio/recording_audio.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace platform {

bool RecordingAudio::Load(SoundId id, const SoundClip& clip, std::string&) {
    // Ids may come in any order: the first load of id 5 makes six slots, and those skipped hold
    // empty names until loaded.
    if (static_cast<size_t>(id) >= names_.size()) names_.resize(static_cast<size_t>(id) + 1);
    names_[static_cast<size_t>(id)] = clip.name;
    return true;
}

VoiceId RecordingAudio::Play(SoundId sound, const SoundPlay& play) {
    if (sound < 0 || static_cast<size_t>(sound) >= names_.size()) return kNoVoice;
    const int64_t frame = Engine::HasCurrent() ? Engine::Current().time().frameCount() : -1;
    const VoiceId voice = nextVoice_++;
    played_.push_back({names_[static_cast<size_t>(sound)], frame, play, voice});
    if (play.loop) loops_.push_back(voice);
    return voice;
}

// Only the list of running loops changes; the played record stays, and a one-shot's voice is
// simply not found.
void RecordingAudio::Stop(VoiceId voice) { loops_.erase(std::remove(loops_.begin(), loops_.end(), voice), loops_.end()); }

void RecordingAudio::StopAll() { loops_.clear(); }

std::vector<std::string> RecordingAudio::names() const {
    std::vector<std::string> names;
    names.reserve(played_.size());
    for (const Played& p : played_) names.push_back(p.name);
    return names;
}

std::map<std::string, int> RecordingAudio::counts() const {
    std::map<std::string, int> counts;
    for (const Played& p : played_) ++counts[p.name];
    return counts;
}

void RecordingAudio::ScheduleMusic(SoundId sound, const SoundPlay& play, double at) {
    if (sound < 0 || static_cast<size_t>(sound) >= names_.size()) return;
    // Trimmed in bulk: at 8192 notes the oldest go and 4096 stay, so the costly shift comes once
    // in 4096 notes.
    if (scheduled_.size() >= 2 * kKeptScheduled) scheduled_.erase(scheduled_.begin(), scheduled_.end() - kKeptScheduled);
    scheduled_.push_back({names_[static_cast<size_t>(sound)], at, play, musicClock_});
}

void RecordingAudio::PumpMusic() {
    if (!suspended_ && Engine::HasCurrent()) musicClock_ += Engine::Current().time().unscaledDeltaTime();
}

int RecordingAudio::loopsSounding() const { return static_cast<int>(loops_.size()); }

}  // namespace platform
