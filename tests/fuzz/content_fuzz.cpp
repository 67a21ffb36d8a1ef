// A whole content folder from bytes: the scene, templates, animation clips and controllers,
// materials and collision layers, as the game reads them at start and on every reload. Any
// folder either loads or stops with a message, and what loaded can be cloned and dumped.
//
// The input is the folder's files, each after a line that names it:
//   @@ scene.json                 the lines up to the next "@@" line are the file's bytes
//   @@link templates/A.json T     a symbolic link, to another file of the folder or to one of
//                                 /dev/null and /dev/zero
//   @@dir templates/B.json        a folder where a file is expected
// Text before the first "@@" line is scene.json. Paths are kept inside the folder.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/anim/animation_library.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/physics/collision_layers.h"
#include "platform/render/material.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxErrorLength = 4096;
constexpr size_t kMaxPathLength = 80;

// A relative path of plain names, at most three deep; anything else is dropped.
bool IsPlainPath(std::string_view path) {
    if (path.empty() || path.size() > kMaxPathLength || path.front() == '/' || path.back() == '/') return false;
    int depth = 0;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == ".." || ++depth > 3) return false;
        for (char c : name) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                               c == '-' || c == '.';
            if (!plain) return false;
        }
        start = end + 1;
    }
    return true;
}

void MakeParent(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
}

void WriteFile(const fs::path& folder, std::string_view path, std::string_view bytes) {
    if (!IsPlainPath(path)) return;
    const fs::path file = folder / std::string(path);
    MakeParent(file);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void MakeLink(const fs::path& folder, std::string_view spec) {
    const size_t space = spec.find(' ');
    if (space == std::string_view::npos) return;
    const std::string_view path = spec.substr(0, space), target = spec.substr(space + 1);
    if (!IsPlainPath(path)) return;
    fs::path to;
    if (target == "/dev/null" || target == "/dev/zero") {
        to = std::string(target);
    } else if (IsPlainPath(target)) {
        to = folder / std::string(target);
    } else {
        return;
    }
    const fs::path link = folder / std::string(path);
    MakeParent(link);
    std::error_code ec;
    fs::create_symlink(to, link, ec);
}

void MakeFolder(const fs::path& folder, std::string_view path) {
    if (!IsPlainPath(path)) return;
    std::error_code ec;
    fs::create_directories(folder / std::string(path), ec);
}

void Unpack(std::string_view input, const fs::path& folder) {
    std::string_view name = "scene.json";
    size_t bodyStart = 0;
    size_t at = 0;
    auto finish = [&](size_t bodyEnd) {
        if (!name.empty()) WriteFile(folder, name, input.substr(bodyStart, bodyEnd - bodyStart));
    };
    while (at <= input.size()) {
        const size_t end = std::min(input.find('\n', at), input.size());
        const std::string_view line = input.substr(at, end - at);
        if (line.rfind("@@", 0) == 0) {
            finish(at);
            name = {};
            if (line.rfind("@@ ", 0) == 0) {
                name = line.substr(3);
            } else if (line.rfind("@@link ", 0) == 0) {
                MakeLink(folder, line.substr(7));
            } else if (line.rfind("@@dir ", 0) == 0) {
                MakeFolder(folder, line.substr(6));
            }
            bodyStart = std::min(end + 1, input.size());
        }
        at = end + 1;
    }
    finish(input.size());
}

void CheckError(const std::string& error, const char* stage) {
    if (error.empty()) fuzz::Broken(std::string(stage) + " failed without a message");
    if (error.size() > kMaxErrorLength) fuzz::Broken(std::string(stage) + ": an error of " + std::to_string(error.size()) + " characters");
}

void CloneAndDump(const platform::BuiltContent& built) {
    platform::ObjectSet copies;
    for (const std::string& name : built.templates.Names()) {
        if (const platform::GameObject* root = built.templates.Find(name)) {
            platform::CloneTree(*root, copies);
            (void)platform::DumpObject(*root);
        }
    }
    for (const platform::GameObject* root : built.sceneRoots) {
        platform::CloneTree(*root, copies);
        (void)platform::DumpObject(*root);
    }
}

void LoadScene(const fs::path& folder) {
    platform::ContentDocuments documents;
    std::string error;
    if (!platform::ReadContentDocuments(folder, documents, error)) return CheckError(error, "reading the content");
    platform::BuiltContent built;
    if (!platform::BuildContent(documents, built, error)) return CheckError(error, "building the content");
    CloneAndDump(built);
}

std::vector<std::string> JsonStems(const fs::path& folder) {
    std::vector<std::string> stems;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".json") stems.push_back(entry.path().stem().string());
    }
    return stems;
}

void LoadAnimation(const fs::path& folder) {
    platform::AnimationLibrary library;
    library.SetRoot(folder / "anim");
    for (const std::string& name : JsonStems(folder / "anim" / "controllers")) (void)library.Controller(name);
    for (const std::string& name : JsonStems(folder / "anim" / "clips")) {
        std::string error;
        if (!library.Clip(name, error)) CheckError(error, "a clip");
    }
}

void LoadSettings(const fs::path& folder) {
    (void)platform::MaterialLibrary::Current().Names();
    platform::CollisionLayers layers;
    std::string error;
    if (!layers.LoadFile(folder / "physics.json", error)) CheckError(error, "the collision layers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::MuteLogs();
    const fs::path& folder = fuzz::FreshScratchFolder();
    Unpack(fuzz::AsText(data, size), folder);
    platform::EngineOptions options;
    options.contentDir = folder;
    platform::Engine engine(options);
    LoadSettings(folder);
    LoadScene(folder);
    LoadAnimation(folder);
    return 0;
}
