/*
 * Keeps the loaded sound clips and decides whether a request to play one reaches the output. A
 * clip's position in the list is its SoundId, and loading hands the list first to the output, then
 * to the music code. A play request must name a known clip, find all three gates (enabled,
 * unlocked, focused) open and be the clip's first start in this engine frame. With no output
 * installed, a silent one takes the calls. All of this is process-wide state, shared by every
 * engine.
 */
#include "platform/audio/audio.h"

#include <algorithm>

#include "platform/audio/music.h"
#include "platform/audio/wav.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// Which engine's which frame: tests run many engines in one process, each counting from 0.
struct FrameMark {
    // Engine serials start at 1, so 0 means no engine and a default mark matches no real frame.
    uint64_t engine = 0;
    int64_t frame = -1;
    bool operator==(const FrameMark&) const = default;
};

// Gives each engine a number of its own, as the first module of its kind it makes.
struct EngineMark final : EngineSystem {
    static inline uint64_t made = 0;
    const uint64_t serial = ++made;
};

class SilentAudio final : public AudioBackend {
public:
    bool Load(SoundId, const SoundClip&, std::string&) override { return true; }
    // Returning kNoVoice tells Audio::Play that nothing sounded, so the music code is not told of
    // an effect.
    VoiceId Play(SoundId, const SoundPlay&) override { return kNoVoice; }
    void Stop(VoiceId) override {}
    void StopAll() override {}
    void SetSuspended(bool) override {}
};

// The output is the installer's to keep; a reset leaves it installed.
AudioBackend*& InstalledOutput() {
    static AudioBackend* installed = nullptr;
    return installed;
}

// Both vectors have the same length and are replaced together; a shorter startedInFrame would be
// indexed past its end. The gates start open, so sound plays without a gesture unless
// RequireGesture is called.
struct AudioState {
    std::vector<SoundClip> clips;
    std::vector<FrameMark> startedInFrame;  // by SoundId: the engine frame of its last start
    bool loadedFromFiles = false;
    bool enabled = true;
    bool unlocked = true;
    bool focused = true;
};

AudioState& State() {
    static AudioState state;
    return state;
}

FrameMark CurrentFrame() {
    if (!Engine::HasCurrent()) return {};
    Engine& engine = Engine::Current();
    return {engine.Module<EngineMark>().serial, engine.time().frameCount()};
}

// The same clip twice in one frame only sounds louder, and a landing that throws twenty
// riders off would roar; the second start is dropped.
bool StartedThisFrame(SoundId sound) {
    // This both tests and records. In engine 1, frame 10, the first call stores {1, 10} and
    // returns false, the second returns true, and frame 11 starts afresh. Without a current engine
    // the serial is 0 and repeats are let through.
    const FrameMark frame = CurrentFrame();
    FrameMark& last = State().startedInFrame[static_cast<size_t>(sound)];
    if (frame.engine != 0 && last == frame) return true;
    last = frame;
    return false;
}

bool GatesOpen() {
    const AudioState& s = State();
    return s.enabled && s.unlocked && s.focused;
}

std::vector<std::filesystem::path> WavFiles(const std::filesystem::path& folder, std::error_code& ec) {
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".wav") files.push_back(it->path());
    }
    // Directory order is unspecified; sorting gives the same files the same SoundIds on every
    // machine.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// The caller's error must come in empty, since problems are appended to it and the result is
// whether it is still empty.
bool Audio::LoadSounds(const std::filesystem::path& folder, std::string& error) {
    AudioState& s = State();
    if (s.loadedFromFiles) return true;
    // Set before reading, so a folder that failed is not tried again until Reset; later calls
    // return true at once.
    s.loadedFromFiles = true;
    std::error_code ec;
    const std::vector<std::filesystem::path> files = WavFiles(folder, ec);
    if (ec) {
        error = Concat("the sounds folder ", folder.string(), " does not read: ", ec.message());
        return false;
    }
    std::vector<SoundClip> clips;
    for (const std::filesystem::path& file : files) {
        SoundClip clip;
        std::string problem;
        if (ReadWav(file, clip, problem)) {
            clips.push_back(std::move(clip));
        } else {
            // A bad file is skipped and the ids close up: with a.wav, b.wav and c.wav where b
            // fails, a is 0 and c is 1.
            error += (error.empty() ? "" : "; ") + problem;
        }
    }
    s.clips = std::move(clips);
    s.startedInFrame.assign(s.clips.size(), FrameMark{});
    GiveClipsTo(output());
    Music::ClipsLoaded();
    return error.empty();
}

// The loadedFromFiles flag is left alone, so a later first LoadSounds still replaces these clips.
void Audio::LoadClips(std::vector<SoundClip> clips) {
    State().clips = std::move(clips);
    State().startedInFrame.assign(State().clips.size(), FrameMark{});
    GiveClipsTo(output());
    Music::ClipsLoaded();
}

void Audio::GiveClipsTo(AudioBackend& backend) {
    const std::vector<SoundClip>& clips = State().clips;
    for (size_t i = 0; i < clips.size(); ++i) {
        std::string error;
        // A clip the backend refuses keeps its place, so the ids after it do not shift.
        if (!backend.Load(static_cast<SoundId>(i), clips[i], error)) Log::Warning(error);
    }
}

const std::vector<SoundClip>& Audio::clips() { return State().clips; }

SoundId Audio::Find(std::string_view name) {
    const std::vector<SoundClip>& clips = State().clips;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name == name) return static_cast<SoundId>(i);
    }
    return kNoSound;
}

VoiceId Audio::Play(SoundId sound, const SoundPlay& play) {
    // The range check protects the index in StartedThisFrame, and the gates come before it so that
    // a blocked request does not use up the frame's one start.
    if (sound < 0 || static_cast<size_t>(sound) >= State().clips.size() || !GatesOpen()) return kNoVoice;
    if (StartedThisFrame(sound)) return kNoVoice;
    const VoiceId voice = output().Play(sound, play);
    if (voice != kNoVoice) Music::HearEffect(sound, play.volume, play.pitch);
    return voice;
}

void Audio::Stop(VoiceId voice) {
    if (voice != kNoVoice) output().Stop(voice);
}

// Turning sound back on only opens the gate; what was stopped does not resume.
void Audio::SetEnabled(bool enabled) {
    State().enabled = enabled;
    if (!enabled) {
        output().StopAll();
        output().StopMusic();
    }
}

bool Audio::enabled() { return State().enabled; }

void Audio::RequireGesture() { State().unlocked = false; }

void Audio::Unlock() {
    // Every gesture resumes: a browser may suspend the output again by itself.
    State().unlocked = true;
    // Without focus the gate opens but the output stays suspended; SetFocus lifts that later.
    if (State().focused) output().Resume();
}

bool Audio::unlocked() { return State().unlocked; }

void Audio::SetFocus(bool focused) {
    // The output hears only of real changes, not of repeated focus events.
    if (State().focused == focused) return;
    State().focused = focused;
    output().SetSuspended(!focused);
}

bool Audio::focused() { return State().focused; }

AudioBackend& Audio::output() {
    static SilentAudio silent;
    AudioBackend* installed = InstalledOutput();
    return installed ? *installed : silent;
}

// Null goes back to silence. A new output is brought up to date with the clips already loaded and
// with a suspension it was not there to receive. The previous one is returned, neither stopped nor
// deleted.
AudioBackend* Audio::InstallOutput(AudioBackend* backend) {
    AudioBackend* previous = InstalledOutput();
    InstalledOutput() = backend;
    if (backend) {
        GiveClipsTo(*backend);
        if (!focused()) backend->SetSuspended(true);
    }
    return previous;
}

void Audio::Reset() {
    State() = AudioState{};
    Music::Reset();
}

}  // namespace platform
