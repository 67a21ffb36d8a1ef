#pragma once
// Sound output: short clips loaded once at start, played on a fixed set of voices, each play
// with its own volume and pitch (the library behind a backend does the mixing), and a music
// stream of clips started at exact times.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A clip's place in the order it was loaded in; kNoSound for a name that was never loaded.
using SoundId = int32_t;
inline constexpr SoundId kNoSound = -1;

// A play in progress, for stopping it (a loop) later; kNoVoice when nothing started. A handle
// of a voice that has since been taken by another play stops nothing.
using VoiceId = uint32_t;
inline constexpr VoiceId kNoVoice = 0;

// How many sounds can sound at once. A play when all are busy takes the voice that started
// longest ago, so the newest event is always heard.
inline constexpr int kAudioVoices = 32;

// One decoded clip: mono 16-bit samples.
struct SoundClip {
    std::string name;
    int sampleRate = 0;  // [Units: Hz]
    std::vector<int16_t> samples;
};

// What one play asks for.
struct SoundPlay {
    float volume = 1;  // [Limits: 0..1] gain on the clip as recorded
    float pitch = 1;   // [Limits: 0.25..4] playback rate; 2 is an octave up and twice as fast
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Takes a clip at start; ids come in loading order (0, 1, ...). False, with a message that
    // names the clip, when the library refuses it; that id then plays nothing.
    virtual bool Load(SoundId id, const SoundClip& clip, std::string& error) = 0;
    // Starts a loaded clip. Must not allocate: it runs in the middle of a frame.
    virtual VoiceId Play(SoundId sound, const SoundPlay& play) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void StopAll() = 0;
    // Output stops while suspended (window without focus, hidden page) and goes on after.
    virtual void SetSuspended(bool suspended) = 0;
    // The page's output may only start inside a user's gesture; the page calls this from one.
    virtual void Resume() {}

    // Music: clips started at set times on the backend's music clock [Units: s], mixed into a
    // stream of their own with a gain of its own, apart from the effects' voices. A backend
    // without music keeps its horizon at 0, so nothing is ever due.
    //
    // How far the music clock will reach once what is scheduled now is mixed: a clip starting
    // before the horizon must be scheduled before the next PumpMusic.
    virtual double musicHorizon() { return 0; }
    // Starts `sound` at `at` on the music clock. Must not allocate.
    virtual void ScheduleMusic(SoundId /*sound*/, const SoundPlay& /*play*/, double /*at*/) {}
    // Mixes what was scheduled up to the horizon and hands it to the output; once a frame.
    virtual void PumpMusic() {}
    // [Limits: 0..1] applies at once, to what is already mixed too.
    virtual void SetMusicGain(float /*gain*/) {}
    // Silences the music now and forgets what was scheduled; the music clock goes on.
    virtual void StopMusic() {}
};

}  // namespace platform
