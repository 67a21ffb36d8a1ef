#include "platform/audio/sound_library_messages.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#endif

namespace platform {

#ifdef __EMSCRIPTEN__

void QuietSoundLibraryMessages() {}

#else

namespace {

// ALSA's runtime name, as OpenAL Soft's ALSA output loads it: the same library, so the handler
// set here is the one its messages reach.
constexpr const char* kAlsaSoname = "libasound.so.2";

// snd_lib_error_handler_t, ALSA's error callback.
extern "C" void AlsaMessageToDebugLog(const char* file, int line, const char* function, int err, const char* format,
                                      ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string message = std::string("ALSA: ") + (function ? function : "") + ": " + text;
    if (err) message += std::string(" (error ") + std::to_string(err) + ")";
    (void)file;
    (void)line;
    Log::Debug(message);
}

using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

}  // namespace

void QuietSoundLibraryMessages() {
    static bool done = false;
    if (done) return;
    done = true;
    // OpenAL Soft reads its log level once, when it starts: 0 prints nothing, 1 errors.
    if (Log::MinimumLevel() > LogLevel::Debug) setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
    // Kept open for the rest of the process, as OpenAL keeps it. No ALSA: nothing to quiet.
    void* alsa = dlopen(kAlsaSoname, RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&AlsaMessageToDebugLog);
    }
}

#endif

}  // namespace platform
