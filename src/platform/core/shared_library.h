#pragma once
// A library the program opens itself, the first time it is needed, instead of having the program
// loader map it (and everything it needs) at every start. Native builds only.
#include <dlfcn.h>

#include <string>

namespace platform {

// Opens `soname` for the rest of the process: a library that starts threads of its own (a
// window's, a sound mixer's) must outlive them. Null with "cannot load <what> (<why>)".
inline void* OpenSharedLibrary(const char* soname, const char* what, std::string& error) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = std::string("cannot load ") + what + " (" + (why ? why : soname) + ")";
    }
    return handle;
}

// The function `name` of an opened library, typed; false with a message naming both.
template <class Function>
bool ResolveFunction(void* library, const char* soname, const char* name, Function& out, std::string& error) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    if (out) return true;
    error = std::string(soname) + " has no " + name;
    return false;
}

}  // namespace platform
