#pragma once
// Controllers and clips by name, read from the content folder on first use and kept until
// the scene reloads, so edited files show on the next load:
//
//     <content>/anim/controllers/<Name>.json
//     <content>/anim/clips/<Name>.json
//
// A file that fails to load is reported once, naming the file and what is wrong, and counts
// as missing until the next reload.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/anim/clip.h"
#include "platform/anim/controller.h"

namespace platform {

class AnimationLibrary {
public:
    // The folder holding controllers/ and clips/; empty: the current engine's content folder
    // followed by "anim".
    void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
    std::filesystem::path root() const;

    // Null (after reporting why) when the asset is missing or broken.
    std::shared_ptr<const AnimatorController> Controller(const std::string& name);
    std::shared_ptr<const AnimationClip> Clip(const std::string& name);
    // Same, with the reason handed back instead of logged.
    std::shared_ptr<const AnimationClip> Clip(const std::string& name, std::string& error);

    // Assets made in memory (tests, tools). They take precedence over files of the same name
    // and are kept across reloads. A controller made here finds its clips the same way.
    bool AddClip(const std::string& name, const Json& json, std::string& error);
    bool AddController(const std::string& name, const Json& json, std::string& error);

    // Forgets everything read from files; the next request reads them again.
    void DropLoaded();

private:
    template <class Asset>
    struct Entry {
        std::shared_ptr<const Asset> asset;  // null: failed to load
        std::string error;
    };

    Entry<AnimatorController> LoadController(const std::string& name);
    Entry<AnimationClip> LoadClip(const std::string& name);
    bool ReadJson(const std::filesystem::path& path, Json& out, std::string& error) const;

    std::filesystem::path root_;
    std::map<std::string, Entry<AnimatorController>, std::less<>> controllers_;
    std::map<std::string, Entry<AnimationClip>, std::less<>> clips_;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> memoryControllers_;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> memoryClips_;
};

}  // namespace platform
