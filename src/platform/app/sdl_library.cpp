/*
 * Loads SDL at run time and fills a table of function pointers from it. OpenSdl opens the library,
 * resolves the functions into a local table and publishes that table only when all were found, so
 * a half-filled one is never handed out by it. Sdl returns the same table and depends on an
 * earlier successful OpenSdl.
 */
#include "platform/app/sdl_library.h"

#include <cassert>

#include "platform/core/shared_library.h"

namespace platform {
namespace {

// The runtime name of SDL 2's library, as its development package links it.
constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";

// Function is deduced from the table's field, so the symbol gets the pointer type declared there.
template <class Function>
bool Resolve(void* handle, const char* name, Function& out, std::string& error) {
    return ResolveFunction(handle, kSdlSoname, name, out, error);
}

// The && chain stops at the first function that is missing. A pointer added to SdlLibrary needs a
// line here too, or it stays null while OpenSdl still succeeds.
bool ResolveAll(void* handle, SdlLibrary& sdl, std::string& error) {
    return Resolve(handle, "SDL_WasInit", sdl.WasInit, error) &&
           Resolve(handle, "SDL_InitSubSystem", sdl.InitSubSystem, error) &&
           Resolve(handle, "SDL_SetHint", sdl.SetHint, error) &&
           Resolve(handle, "SDL_GetError", sdl.GetError, error) &&
           Resolve(handle, "SDL_GetCurrentVideoDriver", sdl.GetCurrentVideoDriver, error) &&
           Resolve(handle, "SDL_CreateWindow", sdl.CreateWindow, error) &&
           Resolve(handle, "SDL_DestroyWindow", sdl.DestroyWindow, error) &&
           Resolve(handle, "SDL_GetWindowSize", sdl.GetWindowSize, error) &&
           Resolve(handle, "SDL_PollEvent", sdl.PollEvent, error) &&
           Resolve(handle, "SDL_GL_ResetAttributes", sdl.GL_ResetAttributes, error) &&
           Resolve(handle, "SDL_GL_SetAttribute", sdl.GL_SetAttribute, error) &&
           Resolve(handle, "SDL_GL_GetAttribute", sdl.GL_GetAttribute, error) &&
           Resolve(handle, "SDL_GL_CreateContext", sdl.GL_CreateContext, error) &&
           Resolve(handle, "SDL_GL_DeleteContext", sdl.GL_DeleteContext, error) &&
           Resolve(handle, "SDL_GL_MakeCurrent", sdl.GL_MakeCurrent, error) &&
           Resolve(handle, "SDL_GL_SetSwapInterval", sdl.GL_SetSwapInterval, error) &&
           Resolve(handle, "SDL_GL_GetDrawableSize", sdl.GL_GetDrawableSize, error) &&
           Resolve(handle, "SDL_GL_SwapWindow", sdl.GL_SwapWindow, error);
}

SdlLibrary library;
bool opened = false;

}  // namespace

const SdlLibrary* OpenSdl(std::string& error) {
    // After a failure opened stays false, so the next call tries again from the start.
    if (opened) return &library;
    void* handle = OpenSharedLibrary(kSdlSoname, "SDL", error);
    if (!handle) return nullptr;
    SdlLibrary resolved;
    if (!ResolveAll(handle, resolved, error)) return nullptr;
    library = resolved;
    opened = true;
    return &library;
}

const SdlLibrary& Sdl() {
    // With NDEBUG the assert is gone, and a call made too early gets a table of null pointers.
    assert(opened && "SDL is used before a window opened it");
    return library;
}

}  // namespace platform
