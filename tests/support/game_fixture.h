#pragma once
// What tests of whole-game behaviour share: saved data in a temporary folder, and an engine
// on the game's own content with the game's per-process values reset, as at a fresh launch.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/preference_store.h"
#include "platform/store/prefs.h"
#include "support/frame_step.h"
#include "support/temp_folder.h"

namespace test {

class TempPrefs {
public:
    TempPrefs() {
        store_ = platform::PreferenceStore::Open(folder_.Path() / "prefs.sqlite");
        platform::Prefs::Install(store_.get());
    }
    ~TempPrefs() {
        platform::Prefs::Install(nullptr);
        store_.reset();
    }
    TempPrefs(const TempPrefs&) = delete;
    TempPrefs& operator=(const TempPrefs&) = delete;

    platform::PreferenceStore& store() { return *store_; }

private:
    TempFolder folder_{"game"};
    std::unique_ptr<platform::PreferenceStore> store_;
};

// A new engine with the game's scene loaded; throws (failing the test) when it does not load.
inline std::unique_ptr<platform::Engine> GameEngine() {
    ResetStaticGameState();
    platform::EngineOptions options;
    options.contentDir = STAIRRUN_SOURCE_CONTENT_DIR;
    auto engine = std::make_unique<platform::Engine>(options);
    std::string error;
    if (!engine->LoadContent(error)) throw std::runtime_error("the game's content does not load: " + error);
    return engine;
}

// An object by its path from a root of the scene ("Canvas/PanelMenu/SoundButton"); null when
// there is none.
inline platform::GameObject* FindByPath(const std::string& path) {
    const auto slash = path.find('/');
    platform::GameObject* root = platform::GameObject::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    platform::Transform* t = root->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
}

}  // namespace test
