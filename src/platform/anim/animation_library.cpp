/*
 * Serves animation controllers and clips by name, looking first among assets made in memory, then
 * in the cache of loaded files, and reading the file only when both miss. Failed loads are cached
 * as well, as an entry with a null asset and its error text. Parsing a controller is given a
 * lookup that goes through Clip, so controllers share the same clip caches and the same
 * precedence.
 */
#include "platform/anim/animation_library.h"


#include "platform/core/bounded_read.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {

std::filesystem::path AnimationLibrary::root() const {
    if (!root_.empty()) return root_;
    // With no root set and no engine running the path is empty, so file lookups become relative to
    // the working directory.
    if (!Engine::HasCurrent()) return {};
    return Engine::Current().options().contentDir / "anim";
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(const std::string& name) {
    if (const auto it = memoryControllers_.find(name); it != memoryControllers_.end()) return it->second;
    auto it = controllers_.find(name);
    if (it == controllers_.end()) {
        // Loading may add entries to clips_ through the clip lookup, but not to controllers_. The
        // error is logged only here, on the load itself; later requests for a broken controller
        // return null silently.
        it = controllers_.emplace(name, LoadController(name)).first;
        if (!it->second.asset) Log::Error(it->second.error);
    }
    return it->second.asset;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(const std::string& name) {
    std::string error;
    auto clip = Clip(name, error);
    if (!clip) Log::Error(error);
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(const std::string& name, std::string& error) {
    // A clip from memory returns without touching error, so callers should judge success by the
    // pointer.
    if (const auto it = memoryClips_.find(name); it != memoryClips_.end()) return it->second;
    auto it = clips_.find(name);
    if (it == clips_.end()) it = clips_.emplace(name, LoadClip(name)).first;
    // The reason is kept with the entry, so a repeated request for a broken clip gets the same
    // text without another read.
    error = it->second.error;
    return it->second.asset;
}

bool AnimationLibrary::AddClip(const std::string& name, const Json& json, std::string& error) {
    auto clip = std::make_shared<AnimationClip>();
    // Parsing fills a fresh clip that is stored only on success, so a failed call leaves an
    // earlier clip of that name in place.
    if (!AnimationClip::Parse(json, name, *clip, error)) {
        error = "clip '" + name + "': " + error;
        return false;
    }
    memoryClips_[name] = std::move(clip);
    return true;
}

bool AnimationLibrary::AddController(const std::string& name, const Json& json, std::string& error) {
    const auto clips = [this](const std::string& clip, std::string& message) { return Clip(clip, message); };
    auto controller = AnimatorController::Parse(json, name, "controller '" + name + "'", clips, error);
    if (!controller) return false;
    memoryControllers_[name] = std::move(controller);
    return true;
}

// Failed entries go too, so their files are tried again. Assets still held elsewhere live on
// through their shared pointers.
void AnimationLibrary::DropLoaded() {
    controllers_.clear();
    clips_.clear();
}

AnimationLibrary::Entry<AnimatorController> AnimationLibrary::LoadController(const std::string& name) {
    Entry<AnimatorController> entry;
    const std::filesystem::path path = root() / "controllers" / (name + ".json");
    Json json;
    if (!ReadJson(path, json, entry.error)) return entry;
    const auto clips = [this](const std::string& clip, std::string& message) { return Clip(clip, message); };
    // The path goes in as the label for messages, whereas LoadClip puts it in front of the error
    // itself.
    entry.asset = AnimatorController::Parse(json, name, path.string(), clips, entry.error);
    return entry;
}

AnimationLibrary::Entry<AnimationClip> AnimationLibrary::LoadClip(const std::string& name) {
    Entry<AnimationClip> entry;
    const std::filesystem::path path = root() / "clips" / (name + ".json");
    Json json;
    if (!ReadJson(path, json, entry.error)) return entry;
    auto clip = std::make_shared<AnimationClip>();
    if (!AnimationClip::Parse(json, name, *clip, entry.error)) {
        entry.error = path.string() + ": " + entry.error;
        return entry;
    }
    entry.asset = std::move(clip);
    return entry;
}

bool AnimationLibrary::ReadJson(const std::filesystem::path& path, Json& out, std::string& error) const {
    std::string text;
    // The size limit applies before parsing, so an oversized file fails here with the reader's
    // error.
    if (!ReadBoundedFile(path, kMaxContentFileBytes, &text, &error)) return false;
    return ParseJsonDocument(text, path.string(), out, error);
}

}  // namespace platform
