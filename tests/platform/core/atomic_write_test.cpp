// Replacing a file: the old bytes or the whole new ones, whatever fails on the way.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/atomic_write.h"
#include "platform/store/temp_folder.h"
#include "support/full_disk.h"

namespace {

using ::testing::HasSubstr;
using test::store::ReadBytes;
using test::store::WriteBytes;

// Runs platform::WriteFileAtomically on a real folder: over an existing file, with a FullDisk
// object alive, and on paths that are not regular files. The tests share no state, as each makes
// its own TempFolder. Where entries are counted, the one that should remain is the target itself,
// so a forgotten temporary shows up as a second.
size_t Entries(const std::filesystem::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(AtomicWrite, ReplacesTheFileWhole) {
    test::store::TempFolder folder;
    const auto file = folder.Path() / "value.txt";
    // Ten thousand old bytes against three new ones: writing in place without truncating would
    // leave 9997 old bytes behind the new text.
    WriteBytes(file, std::string(10000, 'o'));
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(file, "new", &error)) << error;
    EXPECT_EQ(ReadBytes(file), "new");
    EXPECT_EQ(Entries(folder.Path()), 1u) << "no temporary file is left";
}

TEST(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    test::store::TempFolder folder;
    const auto file = folder.Path() / "value.txt";
    WriteBytes(file, "old");
    std::string error;
    {
        // The block ends full's life before the checks, so they read the folder under ordinary
        // conditions.
        test::FullDisk full;
        EXPECT_FALSE(platform::WriteFileAtomically(file, std::string(8192, 'n'), &error));
    }
    EXPECT_THAT(error, HasSubstr("cannot write " + file.string() + ": "));
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(Entries(folder.Path()), 1u);
}

TEST(AtomicWrite, OnlyARegularFileIsReplaced) {
    test::store::TempFolder folder;
    const auto fifo = folder.Path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(platform::WriteFileAtomically(fifo, "x", &error));
    EXPECT_THAT(error, HasSubstr("not a regular file"));
    // Renaming a finished temporary over the pipe would have left a regular file here.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_FALSE(platform::WriteFileAtomically(folder.Path(), "x", &error));
    EXPECT_THAT(error, HasSubstr("it is a folder"));
}

// Someone who can write into the data folder plants a link where the temporary file goes
// (the name it had was the process's id alone) or at the file itself; the write must never
// go through it to the file it points at.
struct PlantedLink {
    const char* what;
    std::string (*linkName)();  // beside the file to write
};

std::string OldTemporaryName() { return ".value.txt.tmp-" + std::to_string(getpid()); }

class LinkPlanted : public ::testing::TestWithParam<PlantedLink> {};

TEST_P(LinkPlanted, TheWriteNeverGoesThroughIt) {
    test::store::TempFolder folder, outside;
    const auto file = folder.Path() / "value.txt";
    const auto target = outside.Path() / "precious.txt";
    const std::string linkName = GetParam().linkName();
    if (linkName != "value.txt") WriteBytes(file, "old");
    WriteBytes(target, "precious");
    std::filesystem::create_symlink(target, folder.Path() / linkName);
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(file, "new", &error)) << error;
    EXPECT_EQ(ReadBytes(target), "precious");
    EXPECT_EQ(ReadBytes(file), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(file)) << "the file is a file of its own now";
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkPlanted,
    ::testing::Values(PlantedLink{"AtTheProcesssTemporaryName", OldTemporaryName},
                      PlantedLink{"AtTheFileItself", [] { return std::string("value.txt"); }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(AtomicWrite, EachWriteTakesAFreshTemporaryName) {
    test::store::TempFolder folder;
    const auto file = folder.Path() / "value.txt";
    // A dangling link at the old name: opening it with O_CREAT would make its target.
    std::filesystem::create_symlink(folder.Path() / "made-through-the-link", folder.Path() / OldTemporaryName());
    std::string error;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(platform::WriteFileAtomically(file, "v" + std::to_string(i), &error)) << error;
    EXPECT_EQ(ReadBytes(file), "v2");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "made-through-the-link"));
    EXPECT_EQ(Entries(folder.Path()), 2u) << "the file and the planted link, no temporary";
}

}  // namespace
