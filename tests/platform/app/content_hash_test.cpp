// The content fingerprint a replay carries: it changes with anything the game reads, and not
// with the scripts and notes the page leaves out of its copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/app/content_hash.h"
#include "support/temp_folder.h"

namespace {

// Creates missing parent folders and replaces a file that already exists, which is how a template
// gets changed below. Binary mode keeps the bytes the same on every platform.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A small content folder: a scene and a template in a sub-folder.
void Fill(const std::filesystem::path& folder) {
    Write(folder / "scene.json", R"({"objects":[]})");
    Write(folder / "templates" / "Diamond.json", R"({"name":"Diamond"})");
}

// One edit to a freshly filled folder, and whether the hash must then differ from that of the
// unedited one.
struct Change {
    const char* what;
    std::function<void(const std::filesystem::path&)> apply;
    bool changesTheHash;
};

TEST(ContentHash, FollowsWhatTheGameReadsAndNotTheToolsBesideIt) {
    const test::TempFolder temp("content-hash");
    Fill(temp.Path() / "base");
    std::string error;
    const std::optional<std::string> base = platform::ContentHash(temp.Path() / "base", &error);
    ASSERT_TRUE(base) << error;
    EXPECT_EQ(base->size(), 16u);

    // Renaming and moving leave the bytes of the files alone, so those cases pass only if a file's
    // path within the folder is part of the hash.
    const Change changes[] = {
        {"one byte of a template", [](const auto& f) { Write(f / "templates" / "Diamond.json", R"({"name":"Diamonds"})"); }, true},
        {"a file renamed", [](const auto& f) { std::filesystem::rename(f / "scene.json", f / "scene2.json"); }, true},
        {"a file moved to another folder",
         [](const auto& f) { std::filesystem::rename(f / "templates" / "Diamond.json", f / "Diamond.json"); }, true},
        {"a new sound", [](const auto& f) { Write(f / "audio" / "tap.wav", "RIFF"); }, true},
        {"an empty folder", [](const auto& f) { std::filesystem::create_directories(f / "empty"); }, false},
        {"a note", [](const auto& f) { Write(f / "anim" / "README.md", "how the clips are made"); }, false},
        {"a generator script and its cache",
         [](const auto& f) {
             Write(f / "anim" / "make_clips.py", "print()");
             Write(f / "anim" / "__pycache__" / "make_clips.cpython-311.pyc", "x");
         },
         false},
    };
    int i = 0;
    for (const Change& change : changes) {
        // Each change gets its own numbered folder beside "base". The cases that expect an equal
        // hash therefore also require that the folder's own name has no influence.
        const std::filesystem::path folder = temp.Path() / std::to_string(i++);
        Fill(folder);
        change.apply(folder);
        const std::optional<std::string> hash = platform::ContentHash(folder, &error);
        ASSERT_TRUE(hash) << change.what << ": " << error;
        // Comparing the inequality with the expected flag checks both directions: edits that must
        // show and edits that must not.
        EXPECT_EQ(*hash != *base, change.changesTheHash) << change.what;
    }
}

TEST(ContentHash, AFolderThatIsNotThereIsNamed) {
    std::string error;
    // Failure is an empty optional with the reason in error, which has to quote the path that was
    // asked for.
    EXPECT_FALSE(platform::ContentHash("/nonexistent/stairrun-content", &error));
    EXPECT_NE(error.find("/nonexistent/stairrun-content"), std::string::npos) << error;
}

}  // namespace
