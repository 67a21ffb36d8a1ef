/*
 * Fills the table of OpenAL entry points and hands out the process's one copy of it. One macro
 * list of function names drives both builds: the browser build takes the address of each linked
 * function, the native build looks each name up in the shared library. The native table is
 * published only once each lookup has succeeded, so a caller gets a full table or null.
 */
#include "platform/audio/openal_library.h"

#ifndef __EMSCRIPTEN__
#include "platform/audio/sound_library_messages.h"
#include "platform/core/shared_library.h"
#endif

namespace platform {
namespace {

// Each name must also be a member of OpenAlLibrary; a member left out of this list keeps its null
// pointer in both builds.
#define STAIRRUN_OPENAL_FUNCTIONS(X)                                                                              \
    X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext) X(alcMakeContextCurrent)          \
    X(alcGetError) X(alcGetProcAddress) X(alcIsExtensionPresent) X(alGetError) X(alGenSources) X(alDeleteSources) \
    X(alGenBuffers) X(alDeleteBuffers) X(alBufferData) X(alSourcei) X(alSourcef) X(alGetSourcei) X(alSourcePlay)  \
    X(alSourcePause) X(alSourceStop) X(alSourceQueueBuffers) X(alSourceUnqueueBuffers)

#ifdef __EMSCRIPTEN__

OpenAlLibrary Linked() {
    OpenAlLibrary al;
#define STAIRRUN_TAKE(name) al.name = &::name;
    STAIRRUN_OPENAL_FUNCTIONS(STAIRRUN_TAKE)
#undef STAIRRUN_TAKE
    return al;
}

#else

// The runtime name of OpenAL's library, as its development package links it.
constexpr const char* kOpenAlSoname = "libopenal.so.1";

bool Loaded(OpenAlLibrary& al, std::string& error) {
    QuietSoundLibraryMessages();
    void* handle = OpenSharedLibrary(kOpenAlSoname, "OpenAL", error);
    if (!handle) return false;
#define STAIRRUN_RESOLVE(name) &&ResolveFunction(handle, kOpenAlSoname, #name, al.name, error)
    // Expands to true && ResolveFunction(...) && ..., so the first name that fails ends the chain,
    // with the names after it left null.
    return true STAIRRUN_OPENAL_FUNCTIONS(STAIRRUN_RESOLVE);
#undef STAIRRUN_RESOLVE
}

#endif

}  // namespace

const OpenAlLibrary* OpenOpenAl(std::string& error) {
#ifdef __EMSCRIPTEN__
    (void)error;
    static const OpenAlLibrary linked = Linked();
    return &linked;
#else
    static OpenAlLibrary library;
    static bool opened = false;
    if (opened) return &library;
    // Resolved into a local first: a failure leaves the shared table and the flag untouched, and
    // the next call tries again.
    OpenAlLibrary resolved;
    if (!Loaded(resolved, error)) return nullptr;
    library = resolved;
    opened = true;
    return &library;
#endif
}

}  // namespace platform
