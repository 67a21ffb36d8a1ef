#pragma once
// The game's way to sound: clips by name, played through whichever output the app installed
// (InstallOutput, through Device::InstallAudio), behind three gates that all must be open for anything to play:
// - the player's sound switch (SetEnabled);
// - on the page, the first user gesture (browsers refuse sound before one);
// - the focus: a window without it, or a hidden page, plays nothing and its output is suspended.
// A play refused at a gate is dropped, never queued: a burst of stale sounds when the gate
// opens would be worse than missing them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace platform {

class Audio {
public:
    // Reads every .wav file of `folder` (by name order; the clip's name is the file's stem),
    // once per process: a later call does nothing. A file that does not read is left out and
    // named in `error`; the others still load. False when anything was left out.
    static bool LoadSounds(const std::filesystem::path& folder, std::string& error);
    // Clips from memory, for tests and tools; replaces whatever was loaded.
    static void LoadClips(std::vector<SoundClip> clips);
    // Hands every loaded clip to a backend that has just been installed.
    static void GiveClipsTo(AudioBackend& backend);
    static const std::vector<SoundClip>& clips();

    // kNoSound for a name that was never loaded. No allocation.
    static SoundId Find(std::string_view name);
    // Plays when every gate is open; kNoVoice otherwise, for kNoSound, and for a clip that
    // already started in this engine frame (twice at once would only sound louder).
    static VoiceId Play(SoundId sound, const SoundPlay& play = {});
    static VoiceId Play(std::string_view name, const SoundPlay& play = {}) { return Play(Find(name), play); }
    static void Stop(VoiceId voice);

    // The player's switch. Switching it off also stops what is sounding.
    static void SetEnabled(bool enabled);
    static bool enabled();
    // The page's gate: after RequireGesture nothing plays until Unlock, which the page calls
    // from inside the user's first touch or click.
    static void RequireGesture();
    static void Unlock();
    static bool unlocked();
    // Losing the focus suspends the output; gaining it resumes.
    static void SetFocus(bool focused);
    static bool focused();

    // Where sounds go (the music schedules its notes there too): the installed output, or a
    // silent stand-in while none is.
    static AudioBackend& output();
    // Installs an output (not owned; it must outlive its installation; null puts the stand-in
    // back) and returns the one it replaces. It is given the clips loaded so far, and starts
    // suspended while the focus is away.
    static AudioBackend* InstallOutput(AudioBackend* backend);

    // Back to a fresh process's state (no clips, every gate open, no music); for tests.
    static void Reset();
};

}  // namespace platform
