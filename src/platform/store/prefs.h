#pragma once
// The game's access to the preference store: static, like the rest of its engine services.
// The app opens the store in the data folder and installs it; tests install a temporary one.
// Without a store installed, reads give their fallback and writes are dropped with a warning.
#include <string>
#include <string_view>

namespace platform {

class PreferenceStore;
class PreferenceChanges;

class Prefs {
public:
    // Installs the store the static functions use (not owned); returns the previous one.
    static PreferenceStore* Install(PreferenceStore* store);
    static PreferenceStore* Installed();

    static int GetInt(std::string_view key, int fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    // Saves them all or none (PreferenceStore::Apply).
    static void Apply(const PreferenceChanges& changes);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
};

}  // namespace platform
