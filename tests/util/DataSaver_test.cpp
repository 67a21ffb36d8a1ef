// Values kept as JSON files in the data folder.
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/store/temp_folder.h"
#include "support/case_names.h"
#include "support/full_disk.h"
#include "support/log_capture.h"
#include "util/DataSaver.h"

namespace {

namespace fs = std::filesystem;
using test::store::ReadBytes;
using test::store::WriteBytes;

// Saves, loads and deletes values through DataSaver on real files and checks the file bytes, the
// returned values and the log. A value is turned into JSON text and stored as the given name plus
// ".txt" in the folder "data" below the engine's data folder. Failures do not reach the caller as
// exceptions: loading gives an empty optional, deleting gives false, and the reason is logged as a
// warning, except that a missing file is not reported at all. The struct combines text, a number,
// a list and a map so that one round trip covers each kind.
struct Profile {
    std::string name;
    int level = 0;
    std::vector<float> bestTimes;
    std::map<std::string, bool> unlocked;
    // EXPECT_EQ needs this to compare a loaded optional with a profile; an empty optional is
    // unequal to any profile.
    friend bool operator==(const Profile&, const Profile&) = default;
};
// Generates the JSON conversions for Profile and has to stand in the same namespace as the struct.
// A new member must be added to this list as well, otherwise it is not saved. Reading requires
// every listed key, and a missing one is an error, not a default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Profile, name, level, bestTimes, unlocked)

std::string Backslashed(std::string text) {
    // Only the message of a failed load shows its path with backslashes. The messages for saving
    // and deleting keep the path as it is, so their expectations do not use this helper.
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return text;
}

// Each test gets its own temporary folder and engine, so no file left by one test can be seen by
// another.
class DataSaverTest : public ::testing::Test {
protected:
    DataSaverTest() : engine(Options(temp.Path())) {}
    static platform::EngineOptions Options(const fs::path& dataDir) {
        platform::EngineOptions options;
        options.dataDir = dataDir;
        return options;
    }
    // File("") is the data folder itself with a trailing separator; its parent_path() is the same
    // folder without the separator.
    fs::path File(const std::string& relative) const { return temp.Path() / "data" / relative; }

    // Has to be declared before engine: members are built in this order, and the engine's options
    // take the path of this folder. On the way out the engine goes first, while the folder still
    // exists.
    test::store::TempFolder temp;
    platform::Engine engine;
    // 31.5 and 29.25 are exact in binary, so the loaded times can be compared with ==.
    const Profile profile{"Runner", 12, {31.5f, 29.25f}, {{"hat", true}, {"cape", false}}};
};

TEST_F(DataSaverTest, ARoundTripGivesBackAnEqualValueFromAnIndentedAsciiFile) {
    const test::LogCapture log;
    DataSaver::saveData(profile, "profile");
    const std::string text = ReadBytes(File("profile.txt"));
    // The line break and four spaces show that the text is indented, as dump(4) writes it.
    EXPECT_NE(text.find("\n    \"level\": 12"), std::string::npos) << text;
    EXPECT_EQ(DataSaver::loadData<Profile>("profile"), profile);

    DataSaver::saveData(std::vector<int>{3, 1, 2}, "numbers");
    EXPECT_EQ(DataSaver::loadData<std::vector<int>>("numbers"), (std::vector<int>{3, 1, 2}));
    DataSaver::saveData(7, "seven");
    EXPECT_EQ(DataSaver::loadData<int>("seven"), 7);
    EXPECT_TRUE(log.lines().empty()) << log.Text();
}

// The first save is some 500 characters longer. Writing the second over it without cutting the
// file would leave a tail, so the bytes are compared as well as the loaded value.
TEST_F(DataSaverTest, SavingAgainReplacesTheWholeFile) {
    Profile longer = profile;
    longer.name = std::string(500, 'x');
    DataSaver::saveData(longer, "profile");
    DataSaver::saveData(profile, "profile");
    EXPECT_EQ(ReadBytes(File("profile.txt")), platform::Json(profile).dump(4)) << "nothing of the longer text is left";
    EXPECT_EQ(DataSaver::loadData<Profile>("profile"), profile);
}

// A name that was never saved is a normal answer, for instance on a first start, so nothing is
// logged. Loading and deleting must not create folders either; that is left to saving.
TEST_F(DataSaverTest, MissingNamesGiveNothingSilently) {
    const test::LogCapture log;
    EXPECT_EQ(DataSaver::loadData<Profile>("never"), std::nullopt);
    EXPECT_EQ(DataSaver::loadData<int>("no/such/folder/never"), std::nullopt);
    EXPECT_FALSE(DataSaver::deleteData("never"));
    EXPECT_FALSE(DataSaver::deleteData("no/such/folder/never"));
    EXPECT_TRUE(log.lines().empty()) << log.Text();
    EXPECT_FALSE(fs::exists(temp.Path() / "data")) << "looking made no folder";
}

TEST_F(DataSaverTest, DeletingRemovesTheFileOnce) {
    DataSaver::saveData(profile, "profile");
    EXPECT_TRUE(DataSaver::deleteData("profile"));
    EXPECT_FALSE(fs::exists(File("profile.txt")));
    EXPECT_EQ(DataSaver::loadData<Profile>("profile"), std::nullopt);
    EXPECT_FALSE(DataSaver::deleteData("profile"));
}

// Saving replaces whole characters, not bytes: the two, three and four byte sequences each become
// a single mark. Map keys are treated like values.
TEST_F(DataSaverTest, EveryCharacterOutsideAsciiComesBackAsOneQuestionMark) {
    Profile accented = profile;
    accented.name = "Zo\xC3\xAB \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8F\x83!";  // "Zoë 東京 🏃!"
    accented.unlocked = {{"\xC3\xA9t\xC3\xA9", true}};                     // "été"
    DataSaver::saveData(accented, "accented");
    // char may be signed, and a byte such as 0xC3 would then be negative and pass the check; the
    // cast prevents that.
    for (const char c : ReadBytes(File("accented.txt"))) EXPECT_LT(static_cast<unsigned char>(c), 128);
    const std::optional<Profile> back = DataSaver::loadData<Profile>("accented");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Zo? ?? ?!");
    EXPECT_EQ(back->unlocked, (std::map<std::string, bool>{{"?t?", true}}));
}

// Loading counts bytes where saving counts characters: the two bytes of the accented letter become
// two marks. The file is written by hand because a saved one would already be plain ASCII.
TEST_F(DataSaverTest, BytesAboveAsciiInAFileReadAsQuestionMarks) {
    fs::create_directories(File(""));
    WriteBytes(File("handmade.txt"), "{\"name\": \"caf\xC3\xA9\", \"level\": 2, \"bestTimes\": [], \"unlocked\": {}}");
    const std::optional<Profile> back = DataSaver::loadData<Profile>("handmade");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "caf??") << "one mark per byte";
    // Invalid UTF-8 in a value is written as a mark too, instead of failing the save.
    DataSaver::saveData(std::string("bad\xFF byte"), "bad");
    EXPECT_EQ(DataSaver::loadData<std::string>("bad"), "bad? byte");
}

// Each slash in a name is a folder level, and saving makes the levels that are missing. The same
// last part in another folder is a different value.
TEST_F(DataSaverTest, SlashesFileTheValueInSubFoldersThatSavingMakes) {
    DataSaver::saveData(profile, "slots/first/profile");
    EXPECT_TRUE(fs::is_regular_file(File("slots/first/profile.txt")));
    EXPECT_EQ(DataSaver::loadData<Profile>("slots/first/profile"), profile);
    EXPECT_EQ(DataSaver::loadData<Profile>("profile"), std::nullopt) << "not at the top of the data folder";
    EXPECT_TRUE(DataSaver::deleteData("slots/first/profile"));
    EXPECT_FALSE(fs::exists(File("slots/first/profile.txt")));

    // A ".." that stays inside the data folder is only a longer way of naming a file in it.
    DataSaver::saveData(1, "slots/../inside");
    EXPECT_EQ(DataSaver::loadData<int>("inside"), 1);
}

// file is the name handed to DataSaver; name only labels the case.
struct RefusedCase {
    const char* name;
    const char* file;
};

class DataSaverRefusedName : public DataSaverTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DataSaverRefusedName, DoesNothingAndSaysWhy) {
    const std::string name = GetParam().file;
    const test::LogCapture log;
    DataSaver::saveData(profile, name);
    EXPECT_EQ(DataSaver::loadData<Profile>(name), std::nullopt);
    EXPECT_FALSE(DataSaver::deleteData(name));
    // Saving, loading and deleting each refuse the name on their own, with one line apiece. The
    // lines name the refused file and the data folder.
    ASSERT_EQ(log.lines().size(), 3u) << log.Text();
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.level, platform::LogLevel::Warning);
        EXPECT_NE(line.message.find("refused the file name \"" + name + "\""), std::string::npos) << line.message;
        EXPECT_NE(line.message.find((temp.Path() / "data").string()), std::string::npos) << line.message;
    }
    // Nothing was written anywhere in the player's folder, inside or out of "data".
    EXPECT_TRUE(fs::is_empty(temp.Path())) << "something was written";
}

// What counts is where the whole path ends, not how it begins. "slots/../../escape" goes down one
// level and up two, and "a/b/../../../escape" down two and up three, so both end one level above
// the data folder. "../" names no file at all.
INSTANTIATE_TEST_SUITE_P(DataSaver, DataSaverRefusedName,
                         ::testing::Values(RefusedCase{"UpOneFolder", "../escape"},
                                           RefusedCase{"UpOutOfASubfolder", "slots/../../escape"},
                                           RefusedCase{"TheFolderAbove", "../"},
                                           RefusedCase{"UpToTheRoot", "../../../../tmp/escape"},
                                           RefusedCase{"Absolute", "/tmp/stairrun-absolute"},
                                           RefusedCase{"DownThenFurtherUp", "a/b/../../../escape"}),
                         test::CaseNames{});

// The earlier value can survive only if the new text is not written straight over the old file.
// The inner block limits the full disk to the second save, so the load after it runs under normal
// conditions.
TEST_F(DataSaverTest, ASaveThatFailsKeepsTheValueSavedBeforeIt) {
    DataSaver::saveData(std::string("first"), "slot");
    {
        test::FullDisk full;
        const test::LogCapture log;
        DataSaver::saveData(std::string(8192, 'x'), "slot");
        EXPECT_TRUE(log.Contains("Error: cannot write " + File("slot.txt").string(), platform::LogLevel::Warning))
            << log.Text();
    }
    EXPECT_EQ(DataSaver::loadData<std::string>("slot"), "first");
    // slot.txt is the single entry expected; a partly written helper file beside it would make the
    // count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(File("")), fs::directory_iterator()), 1) << "no temporary left";
}

// data/out leads to a folder beside "data"; data/alias to a folder inside it.
class DataSaverLinks : public DataSaverTest {
protected:
    void SetUp() override {
        fs::create_directories(File("slots"));
        fs::create_directories(temp.Path() / "outside");
        // The content is valid JSON for a string, so a load that followed the link would succeed
        // and return it. An empty result therefore comes from the refusal and not from a parse
        // error.
        WriteBytes(temp.Path() / "outside" / "victim.txt", "\"keep me\"");
        fs::create_directory_symlink(temp.Path() / "outside", File("out"));
        fs::create_directory_symlink(File("slots"), File("alias"));
        fs::create_symlink(temp.Path() / "outside" / "victim.txt", File("direct.txt"));
    }
};

TEST_F(DataSaverLinks, ANameALinkLeadsOutsideIsRefusedForSavingLoadingAndDeleting) {
    // The three names reach outside in different ways: an existing file through a linked folder, a
    // file that does not exist yet through the same link, and a file that is itself a link. None
    // contains "..", so the links have to be resolved to notice it.
    for (const std::string name : {"out/victim", "out/new", "direct"}) {
        SCOPED_TRACE(name);
        const test::LogCapture log;
        DataSaver::saveData(std::string("overwritten"), name);
        EXPECT_EQ(DataSaver::loadData<std::string>(name), std::nullopt);
        EXPECT_FALSE(DataSaver::deleteData(name));
        ASSERT_EQ(log.lines().size(), 3u) << log.Text();
        EXPECT_TRUE(log.Contains("refused the file name \"" + name + "\": a link leads it outside the folder " +
                                 File("").parent_path().string()))
            << log.Text();
    }
    EXPECT_EQ(ReadBytes(temp.Path() / "outside" / "victim.txt"), "\"keep me\"");
    EXPECT_FALSE(fs::exists(temp.Path() / "outside" / "new.txt"));
}

// Saving through data/alias puts the file in data/slots, where the load finds it under its direct
// name. Links are judged by their target, not forbidden as such.
TEST_F(DataSaverLinks, ALinkThatStaysInsideTheFolderIsFollowed) {
    const test::LogCapture log;
    DataSaver::saveData(7, "alias/seven");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(DataSaver::loadData<int>("slots/seven"), 7);
    EXPECT_TRUE(DataSaver::deleteData("alias/seven"));
}

// The same path is tried by all three operations under one capture, and each has its own message.
// The inner folder lets the last check see that the content of taken.txt is untouched too.
TEST_F(DataSaverTest, AFolderWhereTheFileShouldBeIsReportedAndLeftAlone) {
    fs::create_directories(File("taken.txt/inner"));
    const test::LogCapture log;
    DataSaver::saveData(profile, "taken");
    EXPECT_TRUE(log.Contains("Error: cannot write " + File("taken.txt").string(), platform::LogLevel::Warning))
        << log.Text();

    EXPECT_EQ(DataSaver::loadData<Profile>("taken"), std::nullopt);
    const std::string loadLine = "Failed To Load Data from: " + Backslashed(File("taken.txt").string());
    EXPECT_TRUE(log.Contains(loadLine + "\nError: the path is a folder, not a file", platform::LogLevel::Warning))
        << log.Text();

    EXPECT_FALSE(DataSaver::deleteData("taken"));
    EXPECT_TRUE(log.Contains("Failed To Delete Data: " + File("taken.txt").string() + " is a folder",
                             platform::LogLevel::Warning))
        << log.Text();
    EXPECT_TRUE(fs::is_directory(File("taken.txt/inner")));
}

// The name needs a folder "slots", but a plain file already has that name. Saving must give up
// instead of replacing the file.
TEST_F(DataSaverTest, AFileWhereAFolderShouldBeIsReported) {
    fs::create_directories(File(""));
    WriteBytes(File("slots"), "not a folder");
    const test::LogCapture log;
    DataSaver::saveData(profile, "slots/profile");
    EXPECT_TRUE(log.Contains("Error: cannot make the folder " + File("slots").string(), platform::LogLevel::Warning))
        << log.Text();
    EXPECT_EQ(ReadBytes(File("slots")), "not a folder");
}

// content is written to the file byte for byte, without going through DataSaver.
struct BadFileCase {
    const char* name;
    const char* content;
};

class DataSaverBadFile : public DataSaverTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(DataSaverBadFile, ReadsAsNothingWithTheTwoLines) {
    fs::create_directories(File(""));
    WriteBytes(File("profile.txt"), GetParam().content);
    const test::LogCapture log;
    EXPECT_EQ(DataSaver::loadData<Profile>("profile"), std::nullopt);
    ASSERT_EQ(log.lines().size(), 2u) << log.Text();
    EXPECT_EQ(log.lines()[0].message, "Failed To Load Data from: " + Backslashed(File("profile.txt").string()));
    // rfind with position 0 matches only at the start, so this tests the prefix. The text after it
    // comes from the failure itself and is not fixed here.
    EXPECT_EQ(log.lines()[1].message.rfind("Error: ", 0), 0u) << log.lines()[1].message;
}

// Truncated and NotJson fail while the text is parsed. WrongShape and WrongFieldType are valid
// JSON and fail later, in the conversion to Profile: a list has no fields to read, and the name is
// the number 5. Both stages have to end in the same two lines.
INSTANTIATE_TEST_SUITE_P(DataSaver, DataSaverBadFile,
                         ::testing::Values(BadFileCase{"Empty", ""}, BadFileCase{"Truncated", "{\"name\": \"Run"},
                                           BadFileCase{"NotJson", "level=3"},
                                           BadFileCase{"WrongShape", "[1, 2, 3]"},
                                           BadFileCase{"WrongFieldType", "{\"name\": 5, \"level\": 1, \"bestTimes\": [], "
                                                                         "\"unlocked\": {}}"}),
                         test::CaseNames{});

// This does not use the fixture, because that would give the engine a data folder.
TEST(DataSaverWithoutDataFolder, RefusesWithAWarning) {
    platform::Engine engine;  // no data folder given
    const test::LogCapture log;
    DataSaver::saveData(1, "value");
    EXPECT_EQ(DataSaver::loadData<int>("value"), std::nullopt);
    EXPECT_TRUE(log.Contains("no data folder is set, so \"value\" cannot be kept", platform::LogLevel::Warning))
        << log.Text();
    // A name joined to an unset folder would become a relative path, so the check looks below the
    // working directory.
    EXPECT_FALSE(fs::exists("data/value.txt"));
}

}  // namespace
