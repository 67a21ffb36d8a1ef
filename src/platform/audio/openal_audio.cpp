/*
 * Plays effects on a fixed set of OpenAL sources and streams the music through one more source fed
 * with small blocks. Effects are tracked by the clock: Play notes when each voice will end, and
 * that decides which one the next play takes. Music runs in a cycle each frame: musicHorizon
 * reclaims played blocks and says how far the clock will reach, ScheduleMusic hands notes to the
 * mixer, and PumpMusic renders and queues the free blocks. Suspending halts both and shifts the
 * effects' end times by the time away.
 */
#include "platform/audio/openal_audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/openal_library.h"
#include "platform/core/log.h"

#ifdef __EMSCRIPTEN__
extern "C" {
// emscripten's OpenAL has the device pause but no alext.h to declare it.
void emscripten_alcDevicePauseSOFT(ALCdevice* device);
void emscripten_alcDeviceResumeSOFT(ALCdevice* device);
// audio_web.js
void stairrun_audio_resume();
void stairrun_audio_publish();
void stairrun_audio_played();
void stairrun_audio_music_queued();
}
#endif

namespace platform {
namespace {

// Set by the first Open that finds the library; every other call comes from an open output.
const OpenAlLibrary* openAl = nullptr;
const OpenAlLibrary& Al() { return *openAl; }

ALCdevice* AsDevice(void* device) { return static_cast<ALCdevice*>(device); }
ALCcontext* AsContext(void* context) { return static_cast<ALCcontext*>(context); }

// A voice handle: the source's slot in the low byte (plus one, so no handle is 0), the slot's
// generation above it, so a handle outlives nothing but its own play.
VoiceId MakeVoice(int slot, uint32_t generation) { return (generation << 8) | static_cast<uint32_t>(slot + 1); }
// Slot 3 in generation 2 makes the handle 2 * 256 + 4 = 516, and the low byte gives 3 back.
// kNoVoice gives -1, which the callers' range checks turn away.
int SlotOf(VoiceId voice) { return static_cast<int>(voice & 0xffu) - 1; }

// Paused counts as playing, so a voice held by a suspension is still reported as sounding.
bool Playing(ALuint source) {
    ALint state = AL_STOPPED;
    Al().alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void PauseDevice(ALCdevice* device, bool pause) {
#ifdef __EMSCRIPTEN__
    if (pause) emscripten_alcDevicePauseSOFT(device);
    else emscripten_alcDeviceResumeSOFT(device);
#else
    using PauseFn = void (*)(ALCdevice*);
    // Looked up once and kept for the whole process. Where the library lacks the function the
    // pointer is null and the call does nothing.
    static const auto pauseFn = reinterpret_cast<PauseFn>(Al().alcGetProcAddress(device, "alcDevicePauseSOFT"));
    static const auto resumeFn = reinterpret_cast<PauseFn>(Al().alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    if (pause && pauseFn) pauseFn(device);
    if (!pause && resumeFn) resumeFn(device);
#endif
}

// One by one: emscripten's alSourceStopv hands the sources' numbers where it means the sources
// and throws.
void StopEach(const std::array<ALuint, kAudioVoices>& sources) {
    for (ALuint source : sources) Al().alSourceStop(source);
}

}  // namespace

// Each handle is stored in the object before it is checked, so an early return lets the destructor
// release exactly what was obtained so far.
std::unique_ptr<OpenAlAudio> OpenAlAudio::Open(std::string& error) {
    openAl = OpenOpenAl(error);
    if (!openAl) return nullptr;
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio());
    ALCdevice* device = Al().alcOpenDevice(nullptr);
    audio->device_ = device;
    if (!device) {
        error = "no sound output device (OpenAL opens none)";
        return nullptr;
    }
    ALCcontext* context = Al().alcCreateContext(device, nullptr);
    audio->context_ = context;
    if (!context || !Al().alcMakeContextCurrent(context)) {
        error = Concat("OpenAL gives no context (error ", Al().alcGetError(device), ")");
        return nullptr;
    }
    // Clears any earlier error, so the check below speaks for alGenSources alone.
    Al().alGetError();
    Al().alGenSources(kAudioVoices, audio->sources_.data());
    if (Al().alGetError() != AL_NO_ERROR) {
        error = Concat("OpenAL gives fewer than ", kAudioVoices, " voices");
        // The destructor takes a zero first source to mean there are none to stop or delete.
        audio->sources_.fill(0);
        return nullptr;
    }
    for (ALuint source : audio->sources_) Al().alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    Al().alGenSources(1, &audio->musicSource_);
    Al().alGenBuffers(kMusicBlocks, audio->musicBuffers_.data());
    if (Al().alGetError() != AL_NO_ERROR) {
        // Effects without music: the horizon never moves, so no note is ever due.
        Log::Warning("OpenAL gives no source for the music; the game plays without it");
        // Zero is the mark for no music: the horizon, the pump and the gain all test it.
        audio->musicSource_ = 0;
        audio->musicBuffers_.fill(0);
    } else {
        Al().alSourcei(audio->musicSource_, AL_SOURCE_RELATIVE, AL_TRUE);
        // Every block starts out free, so the first horizon already lies a full queue ahead.
        audio->freeMusicBuffers_ = audio->musicBuffers_;
        audio->freeMusic_ = kMusicBlocks;
    }
    audio->devicePause_ = Al().alcIsExtensionPresent(device, "ALC_SOFT_pause_device") == ALC_TRUE;
#ifdef __EMSCRIPTEN__
    stairrun_audio_publish();
#endif
    return audio;
}

// The order matters: OpenAL refuses to delete a buffer that a source still holds, so the sources
// go before the buffers, and the context goes before its device.
OpenAlAudio::~OpenAlAudio() {
    if (context_) {
        if (sources_[0]) {
            StopEach(sources_);
            Al().alDeleteSources(kAudioVoices, sources_.data());
        }
        if (musicSource_) {
            Al().alSourceStop(musicSource_);
            Al().alSourcei(musicSource_, AL_BUFFER, 0);
            Al().alDeleteSources(1, &musicSource_);
            Al().alDeleteBuffers(kMusicBlocks, musicBuffers_.data());
        }
        for (ALuint buffer : buffers_) {
            if (buffer) Al().alDeleteBuffers(1, &buffer);
        }
        Al().alcMakeContextCurrent(nullptr);
        Al().alcDestroyContext(AsContext(context_));
    }
    if (device_) Al().alcCloseDevice(AsDevice(device_));
}

bool OpenAlAudio::Load(SoundId id, const SoundClip& clip, std::string& error) {
    if (static_cast<size_t>(id) >= buffers_.size()) {
        buffers_.resize(static_cast<size_t>(id) + 1, 0);
        lengths_.resize(buffers_.size());
    }
    // The clip's length at pitch 1, from which Play works out when a voice falls free without
    // asking OpenAL.
    lengths_[static_cast<size_t>(id)] = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(clip.sampleRate > 0 ? static_cast<double>(clip.samples.size()) / clip.sampleRate : 0));
    ALuint& buffer = buffers_[static_cast<size_t>(id)];
    if (buffer) Al().alDeleteBuffers(1, &buffer);
    buffer = 0;
    Al().alGetError();
    Al().alGenBuffers(1, &buffer);
    Al().alBufferData(buffer, AL_FORMAT_MONO16, clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * 2),
                 clip.sampleRate);
    if (const ALenum problem = Al().alGetError(); problem != AL_NO_ERROR) {
        if (buffer) Al().alDeleteBuffers(1, &buffer);
        // A zero buffer is what makes Play refuse this id from now on.
        buffer = 0;
        error = Concat("sound ", clip.name, ": OpenAL refuses its samples (error ", problem, ")");
        return false;
    }
    // The mixer gets its own copy, and only of clips that OpenAL accepted.
    mixer_.Load(id, clip);
    return true;
}

// Takes the first voice whose end has passed, otherwise the one with the lowest play number. A
// stopped voice ends at min() and is free at once; a loop ends at max(), so it gives way only as
// the oldest of a full set.
int OpenAlAudio::FreeVoice(Clock::time_point now) const {
    int oldest = 0;
    for (int i = 0; i < kAudioVoices; ++i) {
        if (endsAt_[i] <= now) return i;
        if (startedAt_[i] < startedAt_[oldest]) oldest = i;
    }
    return oldest;
}

VoiceId OpenAlAudio::Play(SoundId sound, const SoundPlay& play) {
    if (sound < 0 || static_cast<size_t>(sound) >= buffers_.size() || !buffers_[sound] || suspended_) return kNoVoice;
    const Clock::time_point now = Clock::now();
    const int slot = FreeVoice(now);
    const ALuint source = sources_[slot];
    // OpenAL does not let a playing source change its buffer, so a voice being taken over has to
    // stop first.
    Al().alSourceStop(source);
    Al().alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers_[sound]));
    Al().alSourcef(source, AL_GAIN, std::clamp(play.volume, 0.0f, 1.0f));
    const float rate = std::clamp(play.pitch, 0.25f, 4.0f);
    Al().alSourcef(source, AL_PITCH, rate);
    Al().alSourcei(source, AL_LOOPING, play.loop ? AL_TRUE : AL_FALSE);
    Al().alSourcePlay(source);
    // A running count rather than a time, so two plays in the same clock tick still have an order.
    startedAt_[slot] = ++plays_;
    // A 2 s clip at pitch 2 is over after 1 s, at pitch 0.5 after 4 s.
    endsAt_[slot] = play.loop ? Clock::time_point::max()
                              : now + std::chrono::duration_cast<Clock::duration>(lengths_[sound] / static_cast<double>(rate));
    // Makes handles to the slot's previous play stale. The mask keeps 24 bits, what is left of the
    // handle above the slot's byte.
    generation_[slot] = (generation_[slot] + 1) & 0xffffffu;
#ifdef __EMSCRIPTEN__
    stairrun_audio_played();
#endif
    return MakeVoice(slot, generation_[slot]);
}

void OpenAlAudio::Stop(VoiceId voice) {
    const int slot = SlotOf(voice);
    // Rebuilding the handle from the slot's present generation shows whether the voice still
    // belongs to this play; if another took it, nothing is stopped.
    if (slot < 0 || slot >= kAudioVoices || MakeVoice(slot, generation_[slot]) != voice) return;
    Al().alSourceStop(sources_[slot]);
    endsAt_[slot] = Clock::time_point::min();
}

bool OpenAlAudio::Sounding(VoiceId voice) const {
    const int slot = SlotOf(voice);
    if (slot < 0 || slot >= kAudioVoices || MakeVoice(slot, generation_[slot]) != voice) return false;
    return Playing(sources_[slot]);
}

void OpenAlAudio::StopAll() {
    StopEach(sources_);
    endsAt_.fill(Clock::time_point::min());
}

// Moves the blocks the source has finished back onto the free stack, where freeMusic_ is both the
// count and the next place to fill.
void OpenAlAudio::ReclaimMusicBlocks() {
    ALint played = 0;
    Al().alGetSourcei(musicSource_, AL_BUFFERS_PROCESSED, &played);
    for (; played > 0 && freeMusic_ < kMusicBlocks; --played) {
        ALuint buffer = 0;
        Al().alSourceUnqueueBuffers(musicSource_, 1, &buffer);
        freeMusicBuffers_[static_cast<size_t>(freeMusic_++)] = buffer;
    }
}

// The mixer's position plus one block's length for each free block: with two free, notes up to two
// blocks ahead are due. While suspended, or without a music source, it stays at the position, as
// PumpMusic will render nothing.
double OpenAlAudio::musicHorizon() {
    if (!musicSource_ || suspended_) return static_cast<double>(mixer_.position()) / kMusicRate;
    ReclaimMusicBlocks();
    return static_cast<double>(mixer_.position() + static_cast<int64_t>(freeMusic_) * kMusicBlock) / kMusicRate;
}

void OpenAlAudio::ScheduleMusic(SoundId sound, const SoundPlay& play, double at) {
    // Seconds become the nearest whole sample on the mixer's clock, which musicHorizon and
    // PumpMusic share.
    mixer_.Schedule(sound, play.volume, play.pitch, std::llround(at * kMusicRate));
}

void OpenAlAudio::PumpMusic() {
    if (!musicSource_ || suspended_) return;
    // Only the blocks the horizon promised: a block played since has notes not yet scheduled.
    const int promised = freeMusic_;
    for (int i = 0; i < promised; ++i) {
        mixer_.Render(musicBlock_.data(), kMusicBlock);
        // Pops from the top of the free stack; the block comes back through ReclaimMusicBlocks
        // once played.
        const ALuint buffer = freeMusicBuffers_[static_cast<size_t>(--freeMusic_)];
        Al().alBufferData(buffer, AL_FORMAT_MONO16, musicBlock_.data(), kMusicBlock * 2, kMusicRate);
        Al().alSourceQueueBuffers(musicSource_, 1, &buffer);
        ++musicBlocks_;
#ifdef __EMSCRIPTEN__
        stairrun_audio_music_queued();
#endif
    }
    // The first blocks, or the queue ran dry (a long frame): play on from here.
    if (promised > 0 && !Playing(musicSource_)) Al().alSourcePlay(musicSource_);
}

void OpenAlAudio::SetMusicGain(float gain) {
    if (musicSource_) Al().alSourcef(musicSource_, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

void OpenAlAudio::StopMusic() {
    // Drops the mixer's voices but not its position, so times taken from the horizon before stay
    // on the same clock.
    mixer_.Clear();
    if (!musicSource_) return;
    // Stopped, the source lets go of its whole queue at once.
    Al().alSourceStop(musicSource_);
    Al().alSourcei(musicSource_, AL_BUFFER, 0);
    // With the queue let go, all blocks are free again, and the horizon moves out to a full queue
    // past the position.
    freeMusicBuffers_ = musicBuffers_;
    freeMusic_ = kMusicBlocks;
}

// The fallback where the device itself cannot pause. Only playing sources are paused and only
// paused ones restarted, so voices that had finished or been stopped stay silent on return.
void OpenAlAudio::PauseSources(bool pause) {
    const auto pauseOne = [pause](ALuint source) {
        ALint state = AL_STOPPED;
        Al().alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (pause && state == AL_PLAYING) Al().alSourcePause(source);
        if (!pause && state == AL_PAUSED) Al().alSourcePlay(source);
    };
    for (ALuint source : sources_) pauseOne(source);
    if (musicSource_) pauseOne(musicSource_);
}

void OpenAlAudio::SetSuspended(bool suspended) {
    // A repeated call must not get further: it would overwrite the moment the suspension began, or
    // add the time away twice.
    if (suspended == suspended_) return;
    suspended_ = suspended;
    // Suspended voices do not run out: their ends move on by the time away.
    if (suspended) {
        suspendedAt_ = Clock::now();
    } else {
        const Clock::duration away = Clock::now() - suspendedAt_;
        for (Clock::time_point& end : endsAt_) {
            // A voice with 1 s left before a 10 s absence has its end moved by 10 s and still has
            // 1 s left. The two extremes are marks for looping and stopped voices, not times, and
            // adding to max() would overflow.
            if (end != Clock::time_point::max() && end != Clock::time_point::min()) end += away;
        }
    }
    if (devicePause_) PauseDevice(AsDevice(device_), suspended);
    else PauseSources(suspended);
}

void OpenAlAudio::Resume() {
#ifdef __EMSCRIPTEN__
    // A gesture made while the output is suspended does not start it.
    if (!suspended_) stairrun_audio_resume();
#endif
}

}  // namespace platform
