#include "platform/audio/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/sequencer.h"
#include "platform/core/bounded_read.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// How many effects the ducking follows at once; more than that and the oldest are forgotten.
constexpr int kHeardEffects = 16;
// A gain the ducking never goes under, so "under": 0 still fades rather than divides by zero.
constexpr float kFloorDb = -60;
// A song file is a few KB; anything near this is not one. [Units: bytes]
constexpr size_t kMaxSongBytes = 256u << 10;

struct HeardEffect {
    float remaining = 0;  // [Units: s]
    float power = 0;      // its level squared, at the volume it plays at
};

struct MusicState {
    Song song;
    std::string songText;
    bool hasSong = false;
    std::vector<SoundId> instrumentClips;  // by instrument
    const SongPattern* wanted = nullptr;
    std::string missing;  // the unknown pattern last asked for, named once
    Sequencer sequencer;
    bool streaming = false;  // the output has music of ours queued
    const AudioBackend* output = nullptr;  // the one the sequencer's times are on
    float fade = 1;
    float duckDb = 0;
    std::vector<float> clipLevels;  // by SoundId: the level of its loud part, as power
    std::array<HeardEffect, kHeardEffects> heard{};
};

MusicState& State() {
    static MusicState state;
    return state;
}

float ToDb(float gain) { return 20 * std::log10(std::max(gain, 1e-6f)); }

// The mean power of a clip's loud part: its 10 ms windows within 20 dB of the loudest one.
float LoudPartPower(const SoundClip& clip) {
    const size_t window = static_cast<size_t>(std::max(1, clip.sampleRate / 100));
    std::vector<float> powers;
    for (size_t at = 0; at < clip.samples.size(); at += window) {
        const size_t end = std::min(clip.samples.size(), at + window);
        double sum = 0;
        for (size_t i = at; i < end; ++i) sum += std::pow(clip.samples[i] / 32768.0, 2);
        powers.push_back(static_cast<float>(sum / static_cast<double>(end - at)));
    }
    if (powers.empty()) return 0;
    const float loudest = *std::max_element(powers.begin(), powers.end());
    double sum = 0;
    int count = 0;
    for (float p : powers) {
        if (p >= loudest * 0.01f) {
            sum += p;
            ++count;
        }
    }
    return static_cast<float>(sum / count);
}

void ResolveInstruments(MusicState& s) {
    s.instrumentClips.clear();
    for (const SongInstrument& instrument : s.song.instruments) {
        const SoundId id = Audio::Find(instrument.clip);
        if (id == kNoSound) Log::Warning(Concat("music: instrument ", instrument.name, " plays clip ", instrument.clip, ", which is not loaded"));
        s.instrumentClips.push_back(id);
    }
}

void Silence(MusicState& s) {
    if (s.streaming) Audio::output().StopMusic();
    s.streaming = false;
    s.sequencer.Stop();
    s.fade = 1;
}

void Schedule(MusicState& s, double until) {
    AudioBackend& output = Audio::output();
    s.sequencer.NotesBefore(until, [&](const SongNote& note, double at) {
        const SoundId clip = s.instrumentClips[static_cast<size_t>(note.instrument)];
        SoundPlay play;
        play.volume = note.volume;
        play.pitch = note.pitch;
        if (clip != kNoSound) output.ScheduleMusic(clip, play, at);
    });
}

// Starts, switches or fades out towards the wanted pattern.
void FollowWanted(MusicState& s, float deltaSeconds) {
    if (s.wanted == s.sequencer.pattern()) {
        s.fade = 1;
        return;
    }
    if (!s.wanted) {
        s.fade -= deltaSeconds / Music::kFadeSeconds;
        if (s.fade <= 0) Silence(s);
        return;
    }
    const double horizon = Audio::output().musicHorizon();
    if (!s.sequencer.playing() || s.fade < 1) {
        Silence(s);
        ResolveInstruments(s);
        s.sequencer.Start(*s.wanted, s.song.stepSeconds(), horizon);
        return;
    }
    // On the beat: the old pattern plays up to it, the new one starts there.
    const double beat = s.sequencer.NextBoundary(horizon, s.song.stepsPerBeat);
    Schedule(s, beat);
    ResolveInstruments(s);
    s.sequencer.Start(*s.wanted, s.song.stepSeconds(), beat);
}

void UpdateDucking(MusicState& s, float deltaSeconds) {
    float power = 0;
    for (HeardEffect& effect : s.heard) {
        effect.remaining -= deltaSeconds;
        if (effect.remaining > 0) power += effect.power;
    }
    const MusicDuck& duck = s.song.duck;
    const float level = 10 * std::log10(std::max(power, 1e-12f));
    const float depth = std::clamp((level - duck.from) / (duck.full - duck.from), 0.0f, 1.0f);
    const float floorDb = std::max(kFloorDb, ToDb(duck.under));
    const float target = depth * floorDb;
    if (target <= s.duckDb || duck.release <= 0) {
        s.duckDb = target;
    } else {
        s.duckDb = std::min(target, s.duckDb - floorDb / duck.release * deltaSeconds);
    }
}

}  // namespace

bool Music::LoadSong(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!ReadBoundedFile(file, kMaxSongBytes, &text, &error)) return false;
    return LoadSongText(text, file.string(), error);
}

bool Music::LoadSongText(std::string_view text, std::string_view where, std::string& error) {
    MusicState& s = State();
    if (s.hasSong && text == s.songText) return true;
    Song song;
    if (!ParseSong(text, where, song, error)) return false;
    Silence(s);
    s.wanted = nullptr;
    s.song = std::move(song);
    s.songText = std::string(text);
    s.hasSong = true;
    return true;
}

const Song* Music::song() { return State().hasSong ? &State().song : nullptr; }

void Music::Play(std::string_view pattern) {
    MusicState& s = State();
    const SongPattern* found = s.hasSong ? s.song.Find(pattern) : nullptr;
    if (!found && s.missing != pattern) {
        Log::Warning(Concat("music: no pattern \"", pattern, "\" in the song", s.hasSong ? "" : " (no song is loaded)"));
        s.missing = std::string(pattern);
    }
    s.wanted = found;
}

void Music::Stop() { State().wanted = nullptr; }

void Music::Update(float deltaSeconds) {
    MusicState& s = State();
    UpdateDucking(s, deltaSeconds);
    if (!Audio::enabled()) {
        // Switched off: nothing of it is kept, and it starts from the top when switched on.
        Silence(s);
        return;
    }
    // Before the page's first gesture nothing starts; without the focus the output and its
    // clock stand still, and so does the music.
    if (!Audio::unlocked() || !Audio::focused() || !s.hasSong) return;
    if (&Audio::output() != s.output) {
        // Another output has another clock: start over on it.
        s.streaming = false;
        s.sequencer.Stop();
        s.output = &Audio::output();
    }
    FollowWanted(s, deltaSeconds);
    if (!s.sequencer.playing()) return;
    AudioBackend& output = Audio::output();
    Schedule(s, output.musicHorizon());
    s.streaming = true;
    const float duck = std::pow(10.0f, s.duckDb / 20);
    output.SetMusicGain(std::clamp(s.song.volume * duck * std::max(0.0f, s.fade), 0.0f, 1.0f));
    output.PumpMusic();
}

void Music::HearEffect(SoundId sound, float volume, float pitch) {
    MusicState& s = State();
    if (sound < 0 || static_cast<size_t>(sound) >= s.clipLevels.size()) return;
    const SoundClip& clip = Audio::clips()[static_cast<size_t>(sound)];
    const float seconds = clip.sampleRate > 0 ? static_cast<float>(clip.samples.size()) / static_cast<float>(clip.sampleRate) : 0;
    HeardEffect* slot = &s.heard[0];
    for (HeardEffect& effect : s.heard) {
        if (effect.remaining < slot->remaining) slot = &effect;
    }
    const float v = std::clamp(volume, 0.0f, 1.0f);
    *slot = {seconds / std::clamp(pitch, 0.25f, 4.0f), s.clipLevels[static_cast<size_t>(sound)] * v * v};
}

void Music::ClipsLoaded() {
    MusicState& s = State();
    s.clipLevels.clear();
    for (const SoundClip& clip : Audio::clips()) s.clipLevels.push_back(LoudPartPower(clip));
    if (s.hasSong) ResolveInstruments(s);
}

std::string_view Music::playing() {
    const MusicState& s = State();
    return s.sequencer.playing() && s.wanted == s.sequencer.pattern() ? std::string_view(s.wanted->name) : std::string_view();
}

float Music::duckGain() { return std::pow(10.0f, State().duckDb / 20); }

void Music::Reset() { State() = MusicState{}; }

}  // namespace platform
