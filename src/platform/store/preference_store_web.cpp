// The web build's preferences: in the page's local storage, so they outlive a reload and the
// browser's restart.
#include "platform/store/browser_storage.h"
#include "platform/store/preference_backend.h"
#include "platform/store/storage_preferences.h"

namespace platform {

// The path names no place in the browser: every store of the page shares one key prefix.
std::unique_ptr<PreferenceBackend> OpenPlatformPreferences(const std::filesystem::path& /*file*/) {
    return OpenStoragePreferences(OpenBrowserStorage(), kBrowserPreferencePrefix);
}

}  // namespace platform
