// The saved values through A, on a preference store of the test's own.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/store/preference_store.h"
#include "platform/store/prefs.h"
#include "platform/store/temp_folder.h"
#include "support/case_names.h"
#include "support/log_capture.h"
#include "util/A.h"
#include "util_test_support.h"

namespace {

using platform::Vector3;

// Each test gets a new, empty store in a temporary folder, installed behind Prefs. A test can thus
// write through A and look at the raw entry in the store, or plant a raw entry and read it through
// A.
class ASavedData : public ::testing::Test {
protected:
    void SetUp() override {
        store = platform::PreferenceStore::Open(temp.Path() / "prefs.sqlite");
        // Install hands back the store that was in use before, which is kept for TearDown.
        previous = platform::Prefs::Install(store.get());
    }
    // TearDown runs before the fixture's members are destroyed, so the earlier store is back in
    // place before this test's own goes away.
    void TearDown() override { platform::Prefs::Install(previous); }

    // Members are destroyed in reverse order, so the folder must be declared before the store: the
    // store is then gone before the folder that holds its file.
    test::store::TempFolder temp;
    std::unique_ptr<platform::PreferenceStore> store;
    platform::PreferenceStore* previous = nullptr;
};

TEST_F(ASavedData, AnEmptyStoreGivesTheDefaults) {
    EXPECT_EQ(A::GetData<int>(Data::Level), 1);
    EXPECT_EQ(A::GetData<int>(Data::Diamond), 0);
    EXPECT_EQ(A::GetData<bool>(Data::Vibration), true);
    EXPECT_EQ(A::GetData<bool>(Data::FirstLaunch), true);
    EXPECT_TRUE(store->Entries().empty()) << "reading writes nothing";
}

TEST_F(ASavedData, BoolsAreKeptAsTheIntegersOneAndZero) {
    A::SetData(Data::Vibration, false);
    EXPECT_TRUE(store->HasKey("Vibration"));
    // The fallback 99 is neither 0 nor 1, so a missing entry could not be mistaken for a stored
    // bool.
    EXPECT_EQ(store->GetInt("Vibration", 99), 0);
    EXPECT_EQ(A::GetData<bool>(Data::Vibration), false);

    A::SetData(Data::FirstLaunch, true);
    EXPECT_EQ(store->GetInt("FirstLaunch", 99), 1);
    EXPECT_EQ(A::GetData<bool>(Data::FirstLaunch), true);
}

TEST_F(ASavedData, IntegersAreKeptAsThemselves) {
    A::SetData(Data::Level, 5);
    EXPECT_EQ(store->GetInt("Level", 99), 5);
    EXPECT_EQ(A::GetData<int>(Data::Level), 5);
    A::SetData(Data::Diamond, -3);
    EXPECT_EQ(A::GetData<int>(Data::Diamond), -3);
}

// Only a stored 1 reads as true. A wrong number therefore gives false even though the default for
// this key is true, while a wrong type gives the default.
TEST_F(ASavedData, ABoolKeyHoldingAnythingButOneReadsFalse) {
    for (int held : {2, -1, 0}) {
        store->SetInt("Vibration", held);
        EXPECT_EQ(A::GetData<bool>(Data::Vibration), false) << held;
    }
    // Text under a bool key is not an integer at all: the default stands.
    store->SetString("FirstLaunch", "1");
    EXPECT_EQ(A::GetData<bool>(Data::FirstLaunch), true);
}

TEST_F(ASavedData, ALevelBelowOneIsNamedAndReadsAsTheFirst) {
    for (int held : {0, -5, std::numeric_limits<int>::min()}) {
        store->SetInt("Level", held);
        // A new capture for each value keeps a warning from an earlier pass from satisfying the
        // check.
        test::LogCapture log;
        EXPECT_EQ(A::GetData<int>(Data::Level), 1) << held;
        EXPECT_TRUE(log.Contains("'Level' holds " + std::to_string(held) + ", below its lowest value 1; using 1",
                                 platform::LogLevel::Warning))
            << log.Text();
    }
}

// The type of a key's default decides what it accepts: Level takes an int and Vibration a bool, so
// true and 0 are both refused without a conversion. Reading with the wrong type gives an empty
// optional, which callers can tell apart from a stored or default value.
TEST_F(ASavedData, AValueOfAnotherTypeThanTheDefaultIsNeitherWrittenNorRead) {
    A::SetData(Data::Level, true);
    A::SetData(Data::Vibration, 0);
    EXPECT_FALSE(store->HasKey("Level"));
    EXPECT_FALSE(store->HasKey("Vibration"));
    EXPECT_EQ(A::GetData<bool>(Data::Level), std::nullopt);
    EXPECT_EQ(A::GetData<float>(Data::Diamond), std::nullopt);
}

struct VectorTextCase {
    const char* name;
    const char* text;
    Vector3 expected;
};

class AString2Vector3 : public ::testing::TestWithParam<VectorTextCase> {};

TEST_P(AString2Vector3, ReadsTheThreeNumbers) {
    // The tolerance is zero, so the parsed numbers must match the expected floats exactly.
    test::util::ExpectNear(A::String2Vector3(GetParam().text), GetParam().expected, 0);
}

// Each part is read by itself: one that is missing or unreadable becomes 0 and leaves its
// neighbours alone, so "(x, 2, 3)" gives 0, 2, 3. A fourth number is ignored.
INSTANTIATE_TEST_SUITE_P(A, AString2Vector3,
                         ::testing::Values(VectorTextCase{"InBrackets", "(1.5, 2, -3)", {1.5f, 2, -3}},
                                           VectorTextCase{"WithoutBrackets", "1.5, 2, -3", {1.5f, 2, -3}},
                                           VectorTextCase{"WithoutSpaces", "(1.5,2,-3)", {1.5f, 2, -3}},
                                           VectorTextCase{"SpacesAndTabs", "  4 ,\t5 , 6  ", {4, 5, 6}},
                                           VectorTextCase{"FourNumbers", "(1, 2, 3, 4)", {1, 2, 3}},
                                           VectorTextCase{"TwoNumbers", "(1, 2)", {1, 2, 0}},
                                           VectorTextCase{"NotANumber", "(x, 2, 3)", {0, 2, 3}},
                                           VectorTextCase{"EmptyBrackets", "()", {0, 0, 0}},
                                           VectorTextCase{"Empty", "", {0, 0, 0}}),
                         test::CaseNames{});

TEST(AString2Vector3Form, TheWrittenFormReadsBackExactly) {
    // These values are hard to write briefly: 1 / 3 and 123456.789 have no exact short decimal
    // form, and 1e-7 and 3e30 would suffer from a fixed number of decimals. The text must carry
    // enough digits to restore each float.
    for (const Vector3& v : {Vector3(1.5f, 2, -3), Vector3(0.1f, 1e-7f, 123456.789f), Vector3(-0.0f, 3e30f, 1.0f / 3)}) {
        const std::string text = A::Vector3String(v);
        EXPECT_EQ(text.front(), '(');
        EXPECT_EQ(A::String2Vector3(text), v) << text;
    }
}

}  // namespace
