/*
 * Forwards preference calls to one store pointer shared by the whole process. Install swaps the
 * pointer and hands back the old one, and the other functions look it up on each call, so a swap
 * takes effect from the next call on. The pointer is not owned: a store must stay alive for as
 * long as it is installed.
 */
#include "platform/store/prefs.h"

#include "platform/core/log.h"
#include "platform/store/preference_backend.h"
#include "platform/store/preference_store.h"

namespace platform {
namespace {

// Returns a reference so that Install can assign through it.
PreferenceStore*& Current() {
    static PreferenceStore* store = nullptr;
    return store;
}

bool Writable(std::string_view key) {
    if (Current()) return true;
    Log::Warning(Concat("no preference store: '", key, "' is not saved"));
    return false;
}

}  // namespace

PreferenceStore* Prefs::Install(PreferenceStore* store) {
    PreferenceStore* previous = Current();
    Current() = store;
    return previous;
}

PreferenceStore* Prefs::Installed() { return Current(); }

int Prefs::GetInt(std::string_view key, int fallback) { return Current() ? Current()->GetInt(key, fallback) : fallback; }

float Prefs::GetFloat(std::string_view key, float fallback) {
    return Current() ? Current()->GetFloat(key, fallback) : fallback;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
    return Current() ? Current()->GetString(key, fallback) : std::string(fallback);
}

void Prefs::SetInt(std::string_view key, int value) {
    if (Writable(key)) Current()->SetInt(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
    if (Writable(key)) Current()->SetFloat(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    if (Writable(key)) Current()->SetString(key, value);
}

// An empty batch returns first because front() needs an entry; the warning names just the first
// key.
void Prefs::Apply(const PreferenceChanges& changes) {
    if (changes.empty()) return;
    if (Writable(changes.entries().front().key)) Current()->Apply(changes);
}

bool Prefs::HasKey(std::string_view key) { return Current() && Current()->HasKey(key); }

// Skips Writable, so without a store this does nothing and logs no warning.
void Prefs::DeleteKey(std::string_view key) {
    if (Current()) Current()->DeleteKey(key);
}

}  // namespace platform
