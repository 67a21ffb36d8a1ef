// Opening a store whose file is damaged, foreign or cannot be written: the game must still
// start, say what happened, and never destroy the player's old file.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/store/preference_store.h"
#include "platform/store/store_test_support.h"
#include "support/case_names.h"
#include "support/full_disk.h"
#include "support/log_capture.h"

namespace {

using ::testing::HasSubstr;
using platform::LogLevel;
using platform::PreferenceStore;
using std::filesystem::path;

// The generator is seeded and std::mt19937's output is fixed by the C++ standard, so a given seed
// and size yield the same bytes on each run. A failing case can therefore be repeated exactly, and
// different seeds give the tests distinguishable damage.
std::string RandomBytes(unsigned seed, size_t size) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// Changes the file behind the store's back through a connection of its own, which is closed again
// before returning. A failed ASSERT here ends only this helper, not the calling test, which goes
// on and meets the consequences in its own checks.
void RunSql(const path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int code = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // sqlite3_exec leaves the pointer null on success, and its text must be freed by the caller,
    // so it is copied first. The result is asserted last so that failing SQL still frees the text
    // and closes the connection, leaving no lock on the file.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(code, SQLITE_OK) << message;
}

// A real store several pages long, so that losing part of it loses table pages.
void WriteBigStore(const path& file) {
    auto store = PreferenceStore::Open(file);
    platform::PreferenceChanges changes;
    // Each value is one letter repeated 200 times, chosen by the key's number: key.27 gets 27 % 26
    // = 1, so 200 times 'b'. The values alone come to 40,000 bytes. BigStoreValue must use the
    // same formula, or rows that were carried over correctly would be judged as changed.
    for (int i = 0; i < 200; ++i) changes.SetString("key." + std::to_string(i), std::string(200, 'a' + i % 26));
    store->Apply(changes);
}

// What WriteBigStore put under the key; nothing for a key it did not write.
std::string BigStoreValue(const std::string& key) {
    // rfind with start position 0 is a prefix test. The bracketed text can equal no value written
    // by WriteBigStore, so comparing a foreign key's value with it fails the test instead of
    // letting the key pass.
    if (key.rfind("key.", 0) != 0) return "(not a key it wrote)";
    const int i = std::stoi(key.substr(4));
    return std::string(200, static_cast<char>('a' + i % 26));
}

// Finds files set aside by the prefix of their name, since the rest of the name varies. The
// directory iterator promises no order, so the paths are sorted.
std::vector<path> KeptAside(const path& folder) {
    std::vector<path> kept;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) kept.push_back(item.path());
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// One way to ruin a store file. The damage function gets the path the store will be opened on and
// must leave a file there, because the test reads its bytes before opening.
struct DamageCase {
    const char* name;
    bool ours;  // a store of this game, so that rows which read back whole may be kept
    std::function<void(const path& file)> damage;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name in failure
// messages.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class PreferenceDamagedFileTest : public test::store::StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PreferenceDamagedFileTest, IsKeptAsideAndReplacedByAWorkingStore) {
    // The damage comes first and the bytes are read before Open, because Open moves the file away.
    // They are the reference for the check that the kept copy is identical.
    GetParam().damage(File());
    const std::string original = test::store::ReadBytes(File());
    {
        // This block bounds the life of the first store and its log. The second Open below then
        // reads what reached the disk, and its log starts empty.
        test::LogCapture log;
        auto store = Open();
        EXPECT_TRUE(log.Contains(File().string(), LogLevel::Error)) << log.Text();
        EXPECT_TRUE(store->persistent());
        // Only rows that read back whole from a store of ours are carried over, unchanged.
        for (const PreferenceStore::Entry& entry : store->Entries()) {
            // The loop may run zero times: how many rows survive truncation or an overwritten page
            // is left open. What is fixed is that a surviving row has its exact old value, and
            // that a foreign file contributes none.
            EXPECT_TRUE(GetParam().ours) << "carried over from a file that is not our store: " << entry.key;
            EXPECT_EQ(entry.value, BigStoreValue(entry.key)) << entry.key;
        }
        // Set only after the loop, because "best" is not a key of WriteBigStore and would fail the
        // comparison there.
        store->SetInt("best", 77);
    }
    std::vector<path> kept = KeptAside(folder_.Path());
    ASSERT_EQ(kept.size(), 1u);
    // Compared inside EXPECT_TRUE so that a mismatch does not dump kilobytes of binary data into
    // the test output.
    EXPECT_TRUE(test::store::ReadBytes(kept[0]) == original) << "the kept file was changed";

    test::LogCapture log;
    auto store = Open();
    // The damage is reported when it is found. The replacement is an ordinary store, so opening it
    // again must be silent.
    EXPECT_EQ(log.Text(LogLevel::Warning), "");
    EXPECT_EQ(store->GetInt("best"), 77);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, PreferenceDamagedFileTest,
    ::testing::Values(
        DamageCase{"RandomBytes", false, [](const path& f) { test::store::WriteBytes(f, RandomBytes(1, 8192)); }},
        DamageCase{"TextFile", false, [](const path& f) { test::store::WriteBytes(f, "volume=0.5\nbest=10\n"); }},
        DamageCase{"TruncatedStore", true,
                   [](const path& f) {
                       WriteBigStore(f);
                       std::string bytes = test::store::ReadBytes(f);
                       test::store::WriteBytes(f, bytes.substr(0, bytes.size() / 2));
                   }},
        DamageCase{"OverwrittenPage", true,
                   [](const path& f) {
                       WriteBigStore(f);
                       std::string bytes = test::store::ReadBytes(f);
                       bytes.replace(bytes.size() / 2, 1000, RandomBytes(2, 1000));
                       test::store::WriteBytes(f, bytes);
                   }},
        DamageCase{"AnotherProgramsDatabase", false,
                   [](const path& f) {
                       RunSql(f, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('Ann', 3)");
                   }},
        DamageCase{"PrefsTableNotOurs", false,
                   [](const path& f) { RunSql(f, "CREATE TABLE prefs(key TEXT, value TEXT)"); }},
        DamageCase{"UnknownFormat", false,
                   [](const path& f) {
                       PreferenceStore::Open(f)->SetInt("best", 5);
                       RunSql(f, "PRAGMA user_version = 0");
                   }}),
    test::CaseNames{});

class PreferenceRecoveryTest : public test::store::StoreTest {};

TEST_F(PreferenceRecoveryTest, EmptyFileIsANewStore) {
    // SQLite accepts a file of zero bytes as an empty database, so this is no damage: no warning
    // is expected and nothing is kept aside.
    test::store::WriteBytes(File(), "");
    test::LogCapture log;
    auto store = Open();
    EXPECT_EQ(log.Text(LogLevel::Warning), "");
    EXPECT_TRUE(store->persistent());
    store->SetInt("best", 1);
    EXPECT_TRUE(KeptAside(folder_.Path()).empty());
    // The first store is still open here, so a second one can see the value only if SetInt already
    // put it in the file.
    EXPECT_EQ(Open()->GetInt("best"), 1);
}

// After a failed write the file may not read back either (a rollback that fails on the same
// full disk, another program writing over it): the session goes on from what the file took.
TEST_F(PreferenceRecoveryTest, AStoreThatBreaksDuringTheSessionGoesOnFromTheValuesItTook) {
    auto store = Open();
    store->SetInt("Vibration", 0);
    store->SetInt("Level", 2);
    {
        // Opening for both reading and writing keeps the rest of the file; an output stream alone
        // would truncate it. The block closes the stream, so the 4096 bytes over the start of the
        // file, SQLite's header included, are written before the store's next change.
        std::fstream file(File(), std::ios::in | std::ios::out | std::ios::binary);
        file.write(RandomBytes(9, 4096).data(), 4096);
    }
    test::LogCapture log;
    platform::PreferenceChanges changes;
    changes.SetInt("Level", 3);
    changes.SetInt("Diamond", 21);
    store->Apply(changes);
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(store->GetInt("Level"), 3);
    EXPECT_EQ(store->GetInt("Diamond"), 21);
    // The fallback is 1 and the saved value 0, so a lost value would read as 1 and be noticed.
    EXPECT_EQ(store->GetInt("Vibration", 1), 0) << "a value saved before the failure";
    EXPECT_TRUE(log.Contains(File().string(), LogLevel::Error)) << log.Text();
}

TEST_F(PreferenceRecoveryTest, DamagedRowsCostOnlyThemselves) {
    {
        auto store = Open();
        store->SetInt("Level", 5);
        store->SetInt("Diamond", 40);
        store->SetInt("Vibration", 1);
        store->SetString("Name", "Ann");
    }
    // Two rows lose their values as a damaged page would: NULL where the store never keeps one,
    // which the integrity check reports.
    const std::string loose = "UPDATE sqlite_master SET sql = 'CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) "
                              "WITHOUT ROWID' WHERE name = 'prefs'";
    // This restores the NOT NULL rule after the NULLs are in. The integrity check then finds two
    // rows that break the declared schema, while the other two stay sound.
    const std::string strict = "UPDATE sqlite_master SET sql = 'CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
                               "value NOT NULL) WITHOUT ROWID' WHERE name = 'prefs'";
    RunSql(File(), ("PRAGMA writable_schema = ON; " + loose).c_str());
    RunSql(File(), "UPDATE prefs SET value = NULL WHERE key IN ('Diamond', 'Vibration')");
    RunSql(File(), ("PRAGMA writable_schema = ON; " + strict).c_str());

    test::LogCapture log;
    auto store = Open();
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->GetInt("Level"), 5);
    EXPECT_EQ(store->GetString("Name"), "Ann");
    EXPECT_FALSE(store->HasKey("Diamond"));
    EXPECT_FALSE(store->HasKey("Vibration"));
    // Even though half the rows were rescued, the damaged file itself is still kept.
    EXPECT_EQ(KeptAside(folder_.Path()).size(), 1u);
    // Four keys were stored and two lost their values, which leaves the two intact ones, Level and
    // Name. The lost keys are listed by name.
    EXPECT_TRUE(log.Contains("2 intact values (lost: 'Diamond', 'Vibration')", LogLevel::Error)) << log.Text();
    store.reset();
    EXPECT_EQ(Open()->GetInt("Level"), 5) << "the kept rows are on disk";
}

// Values only a hand or another program could have put there: each is named with what is
// read instead, once however often it is read.
TEST_F(PreferenceRecoveryTest, AValueOfTheWrongKindIsNamedWithTheFallbackReadInstead) {
    // Each sql is pasted into the statement as a literal, and holds is the part of the message
    // that describes it. The last number fits SQLite's 64-bit integers but exceeds the 2147483647
    // of a 32-bit int, so it must be reported instead of cut down.
    const struct {
        const char* sql;
        const char* holds;
    } cases[] = {
        {"'abc'", "holds the text \"abc\", not an integer"},
        {"3.7", "holds the number 3.7"},
        {"X'0102'", "blob of 2 bytes"},
        {"99999999999999", "holds the integer 99999999999999, beyond the range of an integer"},
    };
    // Creates the file with its prefs table, which the INSERT statements below need.
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // The key is the primary key, so OR REPLACE makes each case take the place of the previous
        // one's row.
        RunSql(File(), (std::string("INSERT OR REPLACE INTO prefs VALUES ('Level', ") + c.sql + ")").c_str());
        test::LogCapture log;
        // A new store for each case, so that having reported 'Level' in an earlier case cannot
        // silence this one. The two reads that follow must together produce a single line.
        auto store = Open();
        EXPECT_EQ(store->GetInt("Level", 1), 1);
        EXPECT_EQ(store->GetInt("Level", 1), 1);
        ASSERT_EQ(log.lines().size(), 1u) << log.Text();
        EXPECT_THAT(log.lines()[0].message, HasSubstr("'Level'"));
        EXPECT_THAT(log.lines()[0].message, HasSubstr(File().string()));
        EXPECT_THAT(log.lines()[0].message, HasSubstr(c.holds));
        EXPECT_THAT(log.lines()[0].message, HasSubstr("reading 1 instead"));
    }
}

TEST_F(PreferenceRecoveryTest, SecondDamageDoesNotOverwriteTheFirstKeptFile) {
    const std::vector<std::string> damages = {RandomBytes(3, 4096), RandomBytes(4, 4096)};
    for (const std::string& bytes : damages) {
        test::store::WriteBytes(File(), bytes);
        test::LogCapture log;
        // The store is dropped at once, leaving a working replacement file. The next round writes
        // its damage over that file, so two different damaged files have to be set aside in turn.
        Open();
    }
    std::vector<std::string> kept;
    for (const path& file : KeptAside(folder_.Path())) kept.push_back(test::store::ReadBytes(file));
    // Both lists are sorted by content, because the names of the kept files are not assumed to
    // tell which came first.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected = damages;
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(kept == expected) << "kept " << kept.size() << " files";
}

// Places where no file can be written; the store must then live in memory for the session.
struct UnwritableCase {
    const char* name;
    bool onlyWithoutRoot;  // root writes through permissions
    std::function<path(const path& folder)> prepare;  // returns the store file to open
    bool hadValues;  // a store with best=321 was already there and is still readable
};

void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class PreferenceUnwritableTest : public ::testing::TestWithParam<UnwritableCase> {
protected:
    test::store::TempFolder folder_;
};

TEST_P(PreferenceUnwritableTest, FallsBackToASessionOnlyStore) {
    const UnwritableCase& c = GetParam();
    // Checked before prepare runs, so a skipped case changes no permissions.
    if (c.onlyWithoutRoot && geteuid() == 0) GTEST_SKIP() << "root writes through permissions";
    path file = c.prepare(folder_.Path());
    {
        test::LogCapture log;
        auto store = PreferenceStore::Open(file);
        EXPECT_TRUE(log.Contains(file.string(), LogLevel::Error)) << log.Text();
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->GetInt("best", -1), c.hadValues ? 321 : -1);
        store->SetInt("lives", 3);
        EXPECT_EQ(store->GetInt("lives"), 3);
        // The failure was reported on opening. A change made afterwards works in memory and must
        // not add an error of its own.
        EXPECT_EQ(log.Text(LogLevel::Error).find("lives"), std::string::npos) << log.Text();
    }
    if (c.hadValues) {
        // Write access is given back to the folder as well as to the file, because SQLite normally
        // creates its journal beside the database. The store must then be persistent again, with
        // the old value and without the session's "lives".
        std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all);
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        auto store = PreferenceStore::Open(file);
        EXPECT_TRUE(store->persistent());
        EXPECT_EQ(store->GetInt("best"), 321);
        EXPECT_FALSE(store->HasKey("lives"));
    }
}

path StoreWithBest(const path& folder) {
    path file = folder / platform::kPreferenceFileName;
    // The temporary store is gone when this statement ends, so the callers change permissions with
    // no store open on the file.
    PreferenceStore::Open(file)->SetInt("best", 321);
    return file;
}

// Files in such a folder can be listed and opened, but none can be created, renamed or removed.
constexpr auto kReadOnlyFolder = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec;

INSTANTIATE_TEST_SUITE_P(
    Unwritable, PreferenceUnwritableTest,
    ::testing::Values(
        UnwritableCase{"FolderIsAFile", false,
                       [](const path& folder) {
                           test::store::WriteBytes(folder / "data", "");
                           return folder / "data" / platform::kPreferenceFileName;
                       },
                       false},
        UnwritableCase{"FolderMissing", false,
                       [](const path& folder) { return folder / "missing" / platform::kPreferenceFileName; }, false},
        UnwritableCase{"ReadOnlyFolder", true,
                       [](const path& folder) {
                           std::filesystem::permissions(folder, kReadOnlyFolder);
                           return folder / platform::kPreferenceFileName;
                       },
                       false},
        UnwritableCase{"ReadOnlyFolderWithStore", true,
                       [](const path& folder) {
                           path file = StoreWithBest(folder);
                           std::filesystem::permissions(folder, kReadOnlyFolder);
                           return file;
                       },
                       true},
        UnwritableCase{"ReadOnlyFile", true,
                       [](const path& folder) {
                           path file = StoreWithBest(folder);
                           std::filesystem::permissions(file, std::filesystem::perms::owner_read);
                           return file;
                       },
                       true}),
    test::CaseNames{});

// A store the game cannot write but whose values are the player's: the session must start
// from them, in a store that takes the session's changes in memory, and leave the file as it
// was (a newer version's store is never moved aside: an older build must not reset it).
struct HeldStore {
    const char* name;
    // Makes the situation for the store at `file` holding best=321; what it returns keeps it
    // so (a connection holding a lock) until the test ends.
    std::function<std::shared_ptr<void>(const path& file)> make;
    bool writableAfterwards;  // once the situation is over, the file takes writes again
};

void PrintTo(const HeldStore& c, std::ostream* out) { *out << c.name; }

class PreferenceHeldStoreTest : public test::store::StoreTest, public ::testing::WithParamInterface<HeldStore> {};

TEST_P(PreferenceHeldStoreTest, TheSessionGoesOnFromItsValuesInAWritableStoreInMemory) {
    PreferenceStore::Open(File())->SetInt("best", 321);
    {
        std::shared_ptr<void> situation = GetParam().make(File());
        const std::string before = test::store::ReadBytes(File());
        test::LogCapture log;
        auto store = Open();
        EXPECT_TRUE(log.Contains(File().string(), LogLevel::Error)) << log.Text();
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->GetInt("best", -1), 321) << "the saved values, not an empty session";
        store->SetInt("best", 400);
        store->SetInt("Level", 7);
        EXPECT_EQ(store->GetInt("best"), 400) << "the session's changes are kept in memory";
        EXPECT_EQ(store->GetInt("Level"), 7);
        EXPECT_TRUE(KeptAside(folder_.Path()).empty()) << "never moved aside";
        EXPECT_TRUE(test::store::ReadBytes(File()) == before) << "the file is left as it was";
    }
    auto store = Open();
    EXPECT_EQ(store->persistent(), GetParam().writableAfterwards);
    EXPECT_EQ(store->GetInt("best", -1), 321);
}

// A connection of its own holding the file with `sql` until it is dropped.
std::shared_ptr<void> Holding(const path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return std::shared_ptr<void>(db, [](void* held) { sqlite3_close(static_cast<sqlite3*>(held)); });
}

INSTANTIATE_TEST_SUITE_P(
    Held, PreferenceHeldStoreTest,
    ::testing::Values(
        HeldStore{"LockedByAnotherProgram", [](const path& f) { return Holding(f, "BEGIN EXCLUSIVE"); }, true},
        HeldStore{"WrittenByAnotherProgram",
                  [](const path& f) { return Holding(f, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('other', 1)"); }, true},
        HeldStore{"NewerFormat",
                  [](const path& f) {
                      RunSql(f, "PRAGMA user_version = 2");
                      return std::shared_ptr<void>();
                  },
                  false},
        // Byte 18 of the header, the write version, above 2: SQLite opens such a file read-only,
        // and a copy of the database (header and all) would be read-only too.
        HeldStore{"ReadOnlyHeader",
                  [](const path& f) {
                      std::string bytes = test::store::ReadBytes(f);
                      bytes[18] = 3;
                      test::store::WriteBytes(f, bytes);
                      return std::shared_ptr<void>();
                  },
                  false}),
    [](const ::testing::TestParamInfo<HeldStore>& info) { return std::string(info.param.name); });

TEST(PreferenceUnwritableDamagedFile, StaysInPlaceWhenItCannotBeMovedAside) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes through permissions";
    test::store::TempFolder folder;
    path file = folder.Path() / platform::kPreferenceFileName;
    const std::string bytes = RandomBytes(7, 4096);
    test::store::WriteBytes(file, bytes);
    // Renaming a file needs write permission on its folder, so the damaged file cannot be moved
    // aside. It must then be left byte for byte as it was, with the session kept in memory.
    std::filesystem::permissions(folder.Path(), kReadOnlyFolder);
    test::LogCapture log;
    auto store = PreferenceStore::Open(file);
    EXPECT_TRUE(log.Contains(file.string(), LogLevel::Error)) << log.Text();
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(test::store::ReadBytes(file) == bytes);
}

TEST_F(PreferenceRecoveryTest, ChangesSavedTogetherAreAllOnDiskAfterwards) {
    {
        auto store = Open();
        platform::PreferenceChanges changes;
        changes.SetInt("Level", 3);
        changes.SetInt("Diamond", 21);
        changes.SetString("name", "Ann");
        changes.SetInt("Level", 4);  // the later value of a key wins
        // Level is set twice in the batch, to 3 and then 4. Reopening below proves that all three
        // keys were written and that 4 is what the file holds.
        store->Apply(changes);
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("Level"), 4);
    EXPECT_EQ(store->GetInt("Diamond"), 21);
    EXPECT_EQ(store->GetString("name"), "Ann");
}

TEST_F(PreferenceRecoveryTest, AStoreThatStopsTakingWritesKeepsTheSessionsValuesInMemory) {
    auto store = Open();
    store->SetInt("Level", 2);
    store->SetInt("Diamond", 7);
    {
        test::FullDisk full;
        test::LogCapture log;
        platform::PreferenceChanges changes;
        changes.SetInt("Level", 3);
        changes.SetInt("Diamond", 21);
        // This is the first write to fail. All its values must still be readable, and the changes
        // after it, a deletion included, go on in memory.
        store->Apply(changes);
        store->SetInt("Diamond", 22);
        store->SetInt("Vibration", 0);
        store->DeleteKey("name");
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->GetInt("Level"), 3);
        EXPECT_EQ(store->GetInt("Diamond"), 22);
        EXPECT_EQ(store->GetInt("Vibration", 1), 0);
        // One message for the session, naming the file, not one per change.
        EXPECT_EQ(log.lines().size(), 1u) << log.Text();
        EXPECT_TRUE(log.Contains(File().string(), LogLevel::Error)) << log.Text();
        EXPECT_TRUE(log.Contains("only until the game closes", LogLevel::Error)) << log.Text();
    }
    store.reset();
    auto reopened = Open();
    // The file has the values from before the failure, none of the batch.
    EXPECT_EQ(reopened->GetInt("Level"), 2);
    EXPECT_EQ(reopened->GetInt("Diamond"), 7);
}

}  // namespace
