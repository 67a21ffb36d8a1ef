#pragma once
// The sound libraries' own messages kept out of a normal run's output. On a machine without a
// sound card OpenAL Soft and ALSA print a dozen lines ("ALSA lib ...", "AL lib: (EE) ...")
// before the game's own one-line warning says the same; they go to the debug log instead
// (--verbose shows ALSA's; OpenAL's keep their level then). Where the sound goes is unchanged.
// Native builds only; a no-op in the browser build.
namespace platform {

// Call before OpenAL's library is loaded. Leaves an ALSOFT_LOGLEVEL the user set as it is.
void QuietSoundLibraryMessages();

}  // namespace platform
