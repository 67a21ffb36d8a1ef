// The preference store over a storage that keeps only strings, as the web build keeps it in
// local storage: it must behave as the SQLite store does, survive a reload, and cope with a
// browser that refuses storage or holds values that are not ours.
#include "platform/store/storage_preferences.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/fake_string_storage.h"
#include "platform/store/preference_store.h"
#include "platform/store/store_test_support.h"
#include "support/log_capture.h"

namespace {

using platform::LogLevel;
using platform::PreferenceStore;
using test::store::FakeBrowser;
using test::store::ValueCases;

// Goes in front of each preference name in storage: "Level" is kept under "stairrun:prefs:Level".
// Tests that look into the storage spell out the combined key.
constexpr const char* kPrefix = "stairrun:prefs:";

// The tests work from two sides: through the store, and directly on the fake browser's items, to
// plant values before an open or to see what a write left behind.
class StoragePreferencesTest : public ::testing::Test {
protected:
    // A fresh store over the same browser: what a reload of the page does.
    std::unique_ptr<PreferenceStore> Open() const {
        // The storage object is new on each call but refers to the shared browser, so items and
        // refusal settings outlive any one store.
        return PreferenceStore::OpenOn("prefs.sqlite", platform::OpenStoragePreferences(
                                                          std::make_unique<test::store::FakeStringStorage>(browser_),
                                                          kPrefix));
    }

    // GoogleTest builds a new fixture for each test, so every test starts with its own browser.
    std::shared_ptr<FakeBrowser> browser_ = std::make_shared<FakeBrowser>();
};

TEST_F(StoragePreferencesTest, ValuesReadBackExactlyBeforeAndAfterAReload) {
    test::LogCapture log;
    auto store = Open();
    ASSERT_TRUE(store->persistent());
    for (const auto& c : ValueCases()) test::store::Store(*store, c.key, c.value);
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : ValueCases()) {
            SCOPED_TRACE(std::string(round == 0 ? "same page: " : "reloaded: ") + c.name);
            test::store::ExpectHolds(*store, c.key, c.value);
        }
        store = Open();
    }
    EXPECT_EQ(log.Text(LogLevel::Warning), "");
}

TEST_F(StoragePreferencesTest, EachSetIsInStorageBeforeItReturns) {
    auto store = Open();
    store->SetInt("Level", 4);
    // The stored form is a one-letter type tag, a colon and the value as text. The store stays
    // open while storage is examined, so a write postponed until close would fail here.
    EXPECT_EQ(browser_->items.at("stairrun:prefs:Level"), "i:4");
    store->SetFloat("volume", 0.5f);
    EXPECT_EQ(browser_->items.at("stairrun:prefs:volume"), "f:0.5");
    store->SetString("name", "Ann");
    EXPECT_EQ(browser_->items.at("stairrun:prefs:name"), "s:Ann");
    store->DeleteKey("name");
    EXPECT_EQ(browser_->items.count("stairrun:prefs:name"), 0u);
}

TEST_F(StoragePreferencesTest, TypesStayApartAsInTheNativeStore) {
    auto store = Open();
    store->SetString("Level", "3");
    store->SetInt("Diamond", 7);
    store = Open();
    // After the reload the type can come from the stored tag alone: "s:3" must not be read as the
    // integer 3.
    EXPECT_EQ(store->GetInt("Level", -1), -1);
    EXPECT_EQ(store->GetString("Level"), "3");
    EXPECT_EQ(store->GetString("Diamond", "none"), "none");
    EXPECT_EQ(store->GetFloat("Diamond", -1.5f), -1.5f);
}

TEST_F(StoragePreferencesTest, EntriesFormatAsTheNativeStoreFormatsThem) {
    test::store::TempFolder folder;
    auto native = PreferenceStore::Open(folder.Path() / platform::kPreferenceFileName);
    auto web = Open();
    for (const auto& c : ValueCases()) {
        test::store::Store(*native, c.key, c.value);
        test::store::Store(*web, c.key, c.value);
    }
    // Reloading makes the web entries come from decoded storage instead of from the session that
    // wrote them.
    web = Open();
    EXPECT_EQ(platform::FormatEntries(*web), platform::FormatEntries(*native));
    ASSERT_EQ(web->Entries().size(), native->Entries().size());
    // The formatted text does not show types, since a number 7 and a text "7" would both print as
    // 7, so the types are compared separately.
    for (size_t i = 0; i < web->Entries().size(); ++i) EXPECT_EQ(web->Entries()[i].type, native->Entries()[i].type);
}

TEST_F(StoragePreferencesTest, OtherKeysOfThePageAreNeitherReadNorDeleted) {
    browser_->items["other-game:Level"] = "12";
    // Shares "stairrun:" with the preferences but not the full prefix, so matching on a shorter
    // part would read or delete it.
    browser_->items["stairrun:analytics"] = "{}\n";
    auto store = Open();
    store->SetInt("Level", 2);
    EXPECT_EQ(store->Entries().size(), 1u);
    store->DeleteAll();
    EXPECT_TRUE(store->Entries().empty());
    // The two foreign items remain and "Level" is gone.
    EXPECT_EQ(browser_->items.size(), 2u);
    EXPECT_EQ(browser_->items.at("other-game:Level"), "12");
}

// ---- values that are damaged or not ours ----

TEST_F(StoragePreferencesTest, AValueThatCannotBeDecodedIsLoggedByKeyAndIgnored) {
    const struct {
        const char* key;
        // A std::string with an explicit length keeps all five characters of the "nul" case. Read
        // as a C string it would end at "s:a", which is a valid text value.
        std::string stored;
    } cases[] = {
        {"bare", "12"},
        {"tag", "x:1"},
        {"int", "i:1.5"},
        {"real", "f:fast"},
        {"nan", "f:nan"},
        {"escape", "s:\\q"},
        {"nul", std::string("s:a\0b", 5)},
    };
    for (const auto& c : cases) browser_->items[std::string(kPrefix) + c.key] = c.stored;
    browser_->items["stairrun:prefs:good"] = "i:5";
    test::LogCapture log;
    auto store = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(store->HasKey(c.key));
        EXPECT_EQ(store->GetInt(c.key, -1), -1);
        // The quotes around the key keep a short name such as "int" from matching other words of
        // the message.
        EXPECT_TRUE(log.Contains(std::string("'") + c.key + "'", LogLevel::Error)) << log.Text();
    }
    EXPECT_EQ(store->GetInt("good"), 5);
    EXPECT_EQ(platform::FormatEntries(*store), "good=5\n");
    // Seven damaged values give seven lines, although each key was also queried twice: reading a
    // damaged value again must not log it again.
    EXPECT_EQ(log.lines().size(), std::size(cases)) << log.Text();
    // Left alone until the game sets the key again.
    EXPECT_EQ(browser_->items.at("stairrun:prefs:bare"), "12");
    store->SetInt("bare", 1);
    // A fresh store reads 1, so the new value has replaced the undecodable "12" in storage.
    EXPECT_EQ(Open()->GetInt("bare"), 1);
}

TEST_F(StoragePreferencesTest, AKeyThatCannotBeDecodedIsLoggedAndIgnored) {
    // The literal holds a single backslash, so the stored name is bad\escape, which is not a valid
    // escaped name.
    browser_->items["stairrun:prefs:bad\\escape"] = "i:1";
    test::LogCapture log;
    auto store = Open();
    EXPECT_TRUE(store->Entries().empty());
    // No preference name could be decoded, so the message gives the storage key in full.
    EXPECT_TRUE(log.Contains("stairrun:prefs:bad\\escape", LogLevel::Error)) << log.Text();
    // The damaged key is not among the entries, so deletion has to go by what is in storage and
    // not by the list of decoded values.
    store->DeleteAll();
    EXPECT_TRUE(browser_->items.empty()) << "a clean slate takes the damaged keys too";
}

TEST_F(StoragePreferencesTest, AWriteProbeLeftByAnInterruptedOpenIsNeitherAValueNorDamage) {
    browser_->items["stairrun:prefs:\\probe"] = "probe";  // the page closed between the probe's write and removal
    test::LogCapture log;
    auto store = Open();
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_EQ(log.Text(LogLevel::Warning), "");
    // The open removes the leftover and leaves no probe of its own behind.
    EXPECT_TRUE(browser_->items.empty());
}

// ---- a browser that refuses storage ----

TEST_F(StoragePreferencesTest, StorageFullAtOpenKeepsTheStoredValuesAndTheSessionInMemory) {
    // The temporary store is destroyed at the end of this statement, so the value 9 belongs to an
    // earlier session.
    Open()->SetInt("Level", 9);
    // A full storage refuses writes but can still be read, which is why the next store finds Level
    // 9 although it is not persistent.
    browser_->full = true;
    test::LogCapture log;
    auto store = Open();
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(store->GetInt("Level"), 9);
    store->SetInt("Level", 10);
    store->SetString("name", "Ann");
    EXPECT_EQ(store->GetInt("Level"), 10);
    EXPECT_EQ(store->GetString("name"), "Ann");
    // One line covers the open and both later sets: the loss is reported once, not for each write.
    // The test stops here on failure because the next line indexes the first line.
    ASSERT_EQ(log.lines().size(), 1u) << log.Text();
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Contains("QuotaExceededError"));
    EXPECT_TRUE(log.Contains("only until the game closes"));
    // The session has moved on to 10, while storage keeps the last value it accepted.
    EXPECT_EQ(browser_->items.at("stairrun:prefs:Level"), "i:9");
}

TEST_F(StoragePreferencesTest, StorageBlockedAltogetherGivesAnEmptySessionStore) {
    browser_->items["stairrun:prefs:Level"] = "i:9";
    // Unlike a full storage, a blocked one cannot be read either, so the planted 9 stays invisible
    // and the store starts empty.
    browser_->blocked = true;
    test::LogCapture log;
    auto store = Open();
    EXPECT_FALSE(store->persistent());
    EXPECT_FALSE(store->HasKey("Level"));
    store->SetInt("Level", 3);
    EXPECT_EQ(store->GetInt("Level"), 3);
    EXPECT_TRUE(log.Contains("SecurityError", LogLevel::Error)) << log.Text();
    EXPECT_LE(log.lines().size(), 2u) << log.Text();
}

TEST_F(StoragePreferencesTest, AWriteRefusedLaterIsLoggedOnceNamingTheKeyAndTheSessionGoesOnInMemory) {
    auto store = Open();
    store->SetInt("Level", 1);
    // Set after the open, so the store begins as persistent and loses that state at its first
    // refused write.
    browser_->full = true;
    test::LogCapture log;
    // This is the write that gets logged, so the single line must name "Level". The three changes
    // after it take effect in memory without further messages.
    store->SetInt("Level", 2);
    store->SetFloat("volume", 0.25f);
    store->DeleteKey("Level");
    store->SetInt("Diamond", 40);
    EXPECT_FALSE(store->persistent());
    ASSERT_EQ(log.lines().size(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains("'Level'"));
    EXPECT_TRUE(log.Contains("stairrun:prefs:"));
    EXPECT_FALSE(store->HasKey("Level"));
    EXPECT_EQ(store->GetFloat("volume"), 0.25f);
    EXPECT_EQ(store->GetInt("Diamond"), 40);

    // Storage accepts writes again, but this store must not resume. The session has already
    // deleted "Level" while storage still holds 1, so saving just the later changes would leave a
    // mixture of two states.
    browser_->full = false;
    const int setsBefore = browser_->sets;
    store->SetInt("Diamond", 41);
    EXPECT_EQ(browser_->sets, setsBefore) << "a session-only store writes nothing more";
    // A new store sees the original 1: neither the refused 2 nor the later deletion reached
    // storage.
    EXPECT_EQ(Open()->GetInt("Level"), 1) << "what storage held before stays";
}

TEST_F(StoragePreferencesTest, NotANumberIsRefusedAndNeverStored) {
    auto store = Open();
    store->SetFloat("volume", 0.75f);
    test::LogCapture log;
    store->SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(log.Contains("volume", LogLevel::Error)) << log.Text();
    // Storage keeps the last accepted number. A stored "f:nan" would be rejected as damaged at the
    // next open.
    EXPECT_EQ(browser_->items.at("stairrun:prefs:volume"), "f:0.75");
}

// A level completed: the level and the diamonds earned in it are saved together. Storage that
// throws on one key of the save, whichever it is, must leave both as they were or both new,
// in the session and after a reload; never the level without its diamonds.
struct ThrowingKey {
    const char* name;
    const char* key;  // the storage key whose setItem throws
};

// Reuses the browser and Open() of the base fixture and adds the key at which storage fails.
class CompletionSaved : public StoragePreferencesTest, public ::testing::WithParamInterface<ThrowingKey> {};

TEST_P(CompletionSaved, AsAWholeWhicheverKeyThrows) {
    {
        // The inner block closes this store, so the starting pair 1 and 3 is in storage before the
        // failure is switched on.
        auto store = Open();
        store->SetInt("Level", 1);
        store->SetInt("Diamond", 3);
    }
    browser_->fullAt = GetParam().key;
    {
        test::LogCapture log;
        auto store = Open();
        // Both changes are collected first and handed over in one Apply call. Two separate sets
        // could be interrupted between them.
        platform::PreferenceChanges completion;
        completion.SetInt("Level", 2);
        completion.SetInt("Diamond", 12);
        store->Apply(completion);
        // The session shows the new pair whichever key throws, even if storage still holds the old
        // one.
        EXPECT_EQ(store->GetInt("Level"), 2) << "the session plays on from the completion";
        EXPECT_EQ(store->GetInt("Diamond"), 12);
        EXPECT_TRUE(log.Contains("QuotaExceededError", LogLevel::Error)) << log.Text();
    }
    // The failure is lifted before the reload, so that the open can finish a save that was left in
    // the journal.
    browser_->fullAt.clear();
    auto reloaded = Open();
    const int level = reloaded->GetInt("Level"), diamonds = reloaded->GetInt("Diamond");
    // A pair such as 2 and 3 means the save was split, and it fails. Either complete pair passes,
    // so the test does not fix which one a given key leads to.
    EXPECT_TRUE((level == 1 && diamonds == 3) || (level == 2 && diamonds == 12)) << "Level " << level << ", Diamond " << diamonds;
    EXPECT_FALSE(browser_->items.count(std::string(kPrefix) + "\\journal")) << "the journal is applied and gone";
}

// The first case fails at the journal entry itself, the other two at one of the values. The lambda
// turns the case name into part of the test name.
INSTANTIATE_TEST_SUITE_P(
    Keys, CompletionSaved,
    ::testing::Values(ThrowingKey{"TheJournal", "stairrun:prefs:\\journal"}, ThrowingKey{"Level", "stairrun:prefs:Level"},
                      ThrowingKey{"Diamond", "stairrun:prefs:Diamond"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoragePreferencesTest, ValuesSavedByAnOlderPageStillRead) {
    // Written straight into storage instead of through a store, so these literals pin the format:
    // a change to the prefix or the tags that can no longer read existing saves fails here.
    browser_->items["stairrun:prefs:Level"] = "i:4";
    browser_->items["stairrun:prefs:Diamond"] = "i:17";
    auto store = Open();
    EXPECT_EQ(store->GetInt("Level"), 4);
    EXPECT_EQ(store->GetInt("Diamond"), 17);
}

}  // namespace
