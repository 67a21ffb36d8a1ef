/*
 * Checks that a preference written through one store object reads back with the same type and
 * value, also from a second object opened on the same file. The tests get a store from the
 * fixture's Open(), change it, then either read it directly or assign a new Open() result to the
 * same variable to see what reached the file. Where messages matter, a log capture is created just
 * before the steps it should cover, so an error or a silence can be tied to them. The
 * parameterized group at the end deletes the file under an open store and runs one write for each
 * case.
 */
#include "platform/store/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/store/store_test_support.h"
#include "support/case_names.h"
#include "support/log_capture.h"

namespace {

using platform::LogLevel;
using platform::PreferenceStore;
using test::store::Value;

using test::store::ValueCase;
using test::store::ValueCases;

class PreferenceStoreTest : public test::store::StoreTest {};

TEST_F(PreferenceStoreTest, ValuesReadBackExactlyBeforeAndAfterReopen) {
    test::LogCapture log;
    auto store = Open();
    ASSERT_TRUE(store->persistent());
    // Everything is stored before anything is read, so a write that disturbed another key would
    // show up in the first round.
    for (const ValueCase& c : ValueCases()) test::store::Store(*store, c.key, c.value);
    for (int round = 0; round < 2; ++round) {
        for (const ValueCase& c : ValueCases()) {
            SCOPED_TRACE(std::string(round == 0 ? "same session: " : "reopened: ") + c.name);
            test::store::ExpectHolds(*store, c.key, c.value);
        }
        // The new store is opened before the assignment releases the old one, so for a moment two
        // stores exist for the same file.
        store = Open();
    }
    EXPECT_EQ(log.Text(LogLevel::Warning), "");
}

TEST_F(PreferenceStoreTest, WrongTypeOrMissingKeyGivesTheFallback) {
    auto store = Open();
    // The same number in three types: a getter that converted between types would return 7 or "7"
    // here instead of its fallback.
    const std::vector<Value> stored = {7, 7.0f, std::string("7")};
    for (const Value& value : stored) {
        SCOPED_TRACE(value.index());
        // Clears the value of the previous round, so just one type is present when the getters
        // run.
        store->DeleteAll();
        test::store::Store(*store, "key", value);
        if (!std::holds_alternative<int>(value)) {
            EXPECT_EQ(store->GetInt("key", -1), -1);
        }
        if (!std::holds_alternative<float>(value)) {
            EXPECT_EQ(store->GetFloat("key", -1.5f), -1.5f);
        }
        if (!std::holds_alternative<std::string>(value)) {
            EXPECT_EQ(store->GetString("key", "none"), "none");
        }
    }
    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_EQ(store->GetInt("missing", 3), 3);
    EXPECT_EQ(store->GetFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(store->GetString("missing", "none"), "none");
    // With no fallback argument, a missing key reads as zero or as empty text.
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetFloat("missing"), 0.0f);
    EXPECT_EQ(store->GetString("missing"), "");
}

TEST_F(PreferenceStoreTest, AKeyHoldsOnlyItsLastValueWhateverTheType) {
    auto store = Open();
    store->SetInt("player", 1);
    store->SetString("player", "Ann");
    // The text replaced the number, so the integer getter falls back to -1 instead of returning
    // the earlier 1.
    EXPECT_EQ(store->GetInt("player", -1), -1);
    EXPECT_EQ(store->GetString("player"), "Ann");
    // This must stop the test on failure, because the next line indexes the first entry.
    ASSERT_EQ(store->Entries().size(), 1u);
    EXPECT_EQ(store->Entries()[0].type, PreferenceStore::Type::String);
}

TEST_F(PreferenceStoreTest, EmptyViewStoresAnEmptyText) {
    auto store = Open();
    // A default string_view has a null data pointer and length zero. It must be stored as a text
    // of length zero, not treated as a missing value; the non-empty fallback below tells the two
    // apart.
    store->SetString("name", std::string_view());
    EXPECT_TRUE(store->HasKey("name"));
    EXPECT_EQ(store->GetString("name", "fallback"), "");
}

TEST_F(PreferenceStoreTest, NotANumberIsRefusedAndKeepsThePreviousValue) {
    auto store = Open();
    store->SetFloat("volume", 0.75f);
    test::LogCapture log;
    store->SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(log.Contains("volume", LogLevel::Error)) << log.Text();
    EXPECT_EQ(store->GetFloat("volume"), 0.75f);
}

TEST_F(PreferenceStoreTest, DeletionsLastAcrossReopen) {
    auto store = Open();
    store->SetInt("best", 10);
    store->SetString("name", "Ann");
    store->DeleteKey("best");
    // Deleting a key that was never set must leave the other keys alone, which the checks on
    // "name" confirm.
    store->DeleteKey("never.set");
    EXPECT_FALSE(store->HasKey("best"));
    EXPECT_TRUE(store->HasKey("name"));
    store = Open();
    EXPECT_FALSE(store->HasKey("best"));
    EXPECT_EQ(store->GetString("name"), "Ann");

    store->DeleteAll();
    EXPECT_TRUE(store->Entries().empty());
    store = Open();
    EXPECT_TRUE(store->Entries().empty());
    // A store that was emptied and reopened must still accept new values.
    store->SetInt("best", 11);
    EXPECT_EQ(store->GetInt("best"), 11);
}

TEST_F(PreferenceStoreTest, ValueSetJustBeforeTheProcessIsKilledIsKept) {
    // The parent opens no store before the fork, so parent and child share no open store. The
    // child inherits the fixture and therefore writes to the same file that the parent reads
    // later.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = Open();
        store->SetFloat("volume", 0.3f);
        store->SetInt("best", 4242);
        // SIGKILL cannot be caught and runs no destructors, so a value that was waiting to be
        // written at close would be lost.
        kill(getpid(), SIGKILL);
        _exit(1);  // not reached: the kill must be what ends the child
    }
    int status = 0;
    // Waiting here ensures that the child is gone before the parent opens the file.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    test::LogCapture log;
    auto store = Open();
    EXPECT_EQ(log.Text(LogLevel::Warning), "");
    EXPECT_EQ(store->GetInt("best"), 4242);
    EXPECT_EQ(store->GetFloat("volume"), 0.3f);
}

TEST_F(PreferenceStoreTest, EntriesAreSortedAndTyped) {
    auto store = Open();
    store->SetString("name", "Ann");
    store->SetFloat("volume", 0.5f);
    store->SetInt("best", 120);
    // The keys go in as name, volume, best, a.first, so returning them in insertion order would
    // fail the comparison below.
    store->SetInt("a.first", -3);
    std::vector<PreferenceStore::Entry> entries = store->Entries();
    std::vector<std::string> keys;
    for (const auto& entry : entries) keys.push_back(entry.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"a.first", "best", "name", "volume"}));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].type, PreferenceStore::Type::Int);
    EXPECT_EQ(entries[2].type, PreferenceStore::Type::String);
    EXPECT_EQ(entries[3].type, PreferenceStore::Type::Float);
}

TEST_F(PreferenceStoreTest, FormatGivesOneKeyValueLinePerKey) {
    auto store = Open();
    store->SetString("name", "Ann Lee");
    store->SetInt("best", 120);
    store->SetInt("a.first", -3);
    // Text is written without quotes, even when it contains a space.
    EXPECT_EQ(platform::FormatEntries(*store), "a.first=-3\nbest=120\nname=Ann Lee\n");
}

TEST_F(PreferenceStoreTest, FormattedFloatsReadBackToTheSameFloat) {
    auto store = Open();
    // The values include fractions with no exact binary form, 2 to the power 24, the largest and
    // the smallest positive float, and infinity, which strtof also reads from text.
    const std::vector<float> values = {0.1f, 1.0f / 3.0f, 16777216.0f, -2.5e-7f, std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity()};
    for (float value : values) {
        SCOPED_TRACE(value);
        store->DeleteAll();
        store->SetFloat("f", value);
        std::string line = platform::FormatEntries(*store);
        ASSERT_EQ(line.rfind("f=", 0), 0u) << line;
        ASSERT_EQ(line.back(), '\n');
        // Drops the leading "f=" and the final newline. For "f=0.5\n", which has 6 characters,
        // this takes 3 characters from position 2 and gives "0.5".
        std::string text = line.substr(2, line.size() - 3);
        EXPECT_EQ(test::store::FloatBits(std::strtof(text.c_str(), nullptr)), test::store::FloatBits(value)) << text;
    }
}

// A write that fails after the store opened, here because the file was deleted under it.
struct WriteCase {
    const char* name;
    std::string key;  // what the error must name besides the file; empty when no key is involved
    std::function<void(PreferenceStore&)> write;
};

// GoogleTest finds this function by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class PreferenceFailingWriteTest : public test::store::StoreTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(PreferenceFailingWriteTest, IsLoggedNamingTheFileAndKey) {
    auto store = Open();
    store->SetInt("best", 1);
    // The file goes away after a successful write and before the capture starts, so the errors
    // examined come from the write under test.
    std::filesystem::remove(File());
    test::LogCapture log;
    GetParam().write(*store);
    std::string errors = log.Text(LogLevel::Error);
    EXPECT_NE(errors.find(File().string()), std::string::npos) << errors;
    // For an empty key, find returns 0, so the DeleteAll case passes this check without any key
    // being named.
    EXPECT_NE(errors.find(GetParam().key), std::string::npos) << errors;
}

// The three setters use keys that are not stored yet, while DeleteKey removes the "best" that the
// test stored first.
INSTANTIATE_TEST_SUITE_P(
    FileRemoved, PreferenceFailingWriteTest,
    ::testing::Values(WriteCase{"SetInt", "lives", [](PreferenceStore& s) { s.SetInt("lives", 3); }},
                      WriteCase{"SetFloat", "volume", [](PreferenceStore& s) { s.SetFloat("volume", 0.5f); }},
                      WriteCase{"SetString", "name", [](PreferenceStore& s) { s.SetString("name", "Ann"); }},
                      WriteCase{"DeleteKey", "best", [](PreferenceStore& s) { s.DeleteKey("best"); }},
                      WriteCase{"DeleteAll", "", [](PreferenceStore& s) { s.DeleteAll(); }}),
    test::CaseNames{});

}  // namespace
