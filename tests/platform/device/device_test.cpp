// The desktop's device backends (haptics log, analytics file, local social SDK) and the one
// place the game finds its backends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/device/device.h"
#include "platform/store/temp_folder.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace {

using platform::Device;
using platform::HapticType;
using platform::Json;
using platform::LogLevel;
using platform::ProgressionStatus;
using test::store::TempFolder;

// A file that cannot be opened gives an empty list, the same as an empty file. A last line without
// a newline still counts as a line, which the test of the cut-off event relies on.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Wall-clock time since the Unix epoch, in the unit of the "ts" field, so the two can be compared
// directly.
int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// ---- haptics ----

TEST(DeviceLocalHaptics, EachFeedbackIsOneDebugLineNamingIt) {
    const struct {
        HapticType type;
        const char* line;
    } cases[] = {
        {HapticType::Selection, "haptic: selection"},       {HapticType::Success, "haptic: success"},
        {HapticType::LightImpact, "haptic: light impact"},  {HapticType::MediumImpact, "haptic: medium impact"},
        {HapticType::HeavyImpact, "haptic: heavy impact"},
    };
    platform::LogHaptics haptics;
    for (const auto& c : cases) {
        // A new capture for each feedback keeps the earlier lines out of the count of one.
        test::LogCapture log;
        haptics.Play(c.type);
        ASSERT_EQ(log.lines().size(), 1u) << c.line;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Debug);
        EXPECT_EQ(log.lines()[0].message, c.line);
    }
    test::LogCapture log;
    haptics.Vibrate();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "haptic: vibration");
}

TEST(DeviceWebHaptics, TapsGrowWithTheirWeightAndThePlainVibrationOutlastsThemAll) {
    const HapticType all[] = {HapticType::Selection, HapticType::Success, HapticType::LightImpact,
                              HapticType::MediumImpact, HapticType::HeavyImpact};
    for (HapticType type : all) {
        SCOPED_TRACE(platform::HapticTypeName(type));
        // The durations are in milliseconds and alternate between buzzing and pausing.
        const std::vector<int> pattern = platform::VibrationPattern(type);
        // navigator.vibrate takes on, off, on...: an even count would end on a pause.
        ASSERT_EQ(pattern.size() % 2, 1u);
        // The total includes the pauses, so it is the time the whole pattern takes, and that must
        // stay below the plain vibration.
        int total = 0;
        for (int ms : pattern) {
            EXPECT_GT(ms, 0);
            total += ms;
        }
        EXPECT_LT(total, platform::kPlainVibrationMs);
    }
    // Compares the first pulse of each pattern, which is where the weight of a tap has to show.
    auto length = [](HapticType type) { return platform::VibrationPattern(type).front(); };
    EXPECT_LT(length(HapticType::Selection), length(HapticType::LightImpact));
    EXPECT_LT(length(HapticType::LightImpact), length(HapticType::MediumImpact));
    EXPECT_LT(length(HapticType::MediumImpact), length(HapticType::HeavyImpact));
    EXPECT_GT(platform::VibrationPattern(HapticType::Success).size(), 1u) << "success is told apart from an impact";
}

// ---- analytics file ----

TEST(DeviceFileAnalytics, OneJsonObjectPerEventReadableAtOnceAndAppendedAcrossSessions) {
    TempFolder folder;
    const auto file = folder.Path() / platform::kAnalyticsFileName;
    // Taken before the first event, this is the lower bound for the timestamps; the upper bound is
    // read again at each check.
    const int64_t before = NowMilliseconds();
    {
        // The inner block destroys this object before the next one opens the same file, standing
        // for the end of one session.
        platform::FileAnalytics analytics(file);
        analytics.Initialize();
        analytics.ProgressionEvent(ProgressionStatus::Start, "7");
        // Flushed per line: a crash right now would keep both.
        EXPECT_EQ(ReadLines(file).size(), 2u);
    }
    // A second object on the same path must add to the file: two lines from before plus two new
    // ones make four.
    platform::FileAnalytics later(file);
    later.ProgressionEvent(ProgressionStatus::Complete, "7");
    later.ProgressionEvent(ProgressionStatus::Fail, "8");

    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Json::parse(lines[0]).at("type"), "initialize");
    const struct {
        const char* status;
        const char* progression;
    } expected[] = {{"Start", "7"}, {"Complete", "7"}, {"Fail", "8"}};
    for (size_t i = 0; i < 3; ++i) {
        const Json line = Json::parse(lines[i + 1]);
        EXPECT_EQ(line.at("type"), "progression") << lines[i + 1];
        EXPECT_EQ(line.at("status"), expected[i].status) << lines[i + 1];
        EXPECT_EQ(line.at("progression"), expected[i].progression) << lines[i + 1];
        ASSERT_TRUE(line.at("ts").is_number_integer()) << lines[i + 1];
        EXPECT_GE(line.at("ts").get<int64_t>(), before);
        EXPECT_LE(line.at("ts").get<int64_t>(), NowMilliseconds());
    }
    // rfind with position 0 matches only at the start of the line. It pins the order of the fields
    // and the lack of spaces, which the parsed object would not reveal.
    EXPECT_EQ(lines[1].rfind(R"({"type":"progression","status":"Start","progression":"7","ts":)", 0), 0u) << lines[1];
}

TEST(DeviceFileAnalytics, ALineCutShortByAKilledGameSpoilsOnlyItself) {
    TempFolder folder;
    const auto file = folder.Path() / platform::kAnalyticsFileName;
    // The three starting contents are an empty file, one complete line, and a line broken off in
    // the middle of its number with no newline.
    const std::string before[] = {"", "{\"type\":\"initialize\",\"ts\":1}\n", "{\"type\":\"initialize\",\"ts\":1798"};
    for (const std::string& text : before) {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the analytics object opens it. Truncating clears what the previous case left.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        platform::FileAnalytics analytics(file);
        analytics.Initialize();
        const std::vector<std::string> lines = ReadLines(file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(Json::parse(lines.back()).at("type"), "initialize") << lines.back();
        // After the fragment a newline must come first, or the new event would be glued to it and
        // neither could be parsed. After a complete line no extra newline may be added, as a blank
        // line would raise the count to 3.
        EXPECT_EQ(lines.size(), text.empty() ? 1u : 2u) << "the fragment keeps its own line, nothing is lost";
    }
}

TEST(DeviceFileAnalytics, AFileThatCannotBeWrittenIsReportedOnceByNameAndTheGameGoesOn) {
    TempFolder folder;
    const std::filesystem::path cases[] = {
        folder.Path() / "missing" / "analytics.jsonl",  // its folder does not exist
        folder.Path(),                                  // a folder, not a file
    };
    for (const auto& file : cases) {
        test::LogCapture log;
        platform::FileAnalytics analytics(file);
        analytics.Initialize();
        analytics.ProgressionEvent(ProgressionStatus::Start, "1");
        analytics.ProgressionEvent(ProgressionStatus::Fail, "1");
        // Three events meet the same failure, yet only the first may log it.
        ASSERT_EQ(log.lines().size(), 1u) << log.Text();
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].message.find(file.string()), std::string::npos) << log.lines()[0].message;
    }
}

TEST(DeviceFileAnalytics, WritingResumesOnceTheFileCanBeOpened) {
    TempFolder folder;
    const auto file = folder.Path() / "later" / platform::kAnalyticsFileName;
    test::LogCapture log;
    platform::FileAnalytics analytics(file);
    // The folder does not exist yet, so this event is lost: it is not kept for later, as the
    // single line at the end shows.
    analytics.ProgressionEvent(ProgressionStatus::Start, "3");
    std::filesystem::create_directory(folder.Path() / "later");
    // The backend has to try opening the file again here rather than give up after its first
    // failure.
    analytics.ProgressionEvent(ProgressionStatus::Complete, "3");
    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Json::parse(lines[0]).at("status"), "Complete");
}

// ---- local social SDK ----

class DeviceLocalSocial : public test::EngineTest {
public:
    int initCompletes = 0;
    std::vector<bool> shown;
    platform::SocialBackend::InitCompleteCallback CountInit() {
        // Both callbacks capture the fixture, so they may be called only while the test is alive.
        // Passing them to Initialize lets the test count completions and record focus changes in
        // order.
        return [this] { ++initCompletes; };
    }
    platform::SocialBackend::HideCallback RecordShown() {
        return [this](bool isGameShown) { shown.push_back(isGameShown); };
    }
};

TEST_F(DeviceLocalSocial, InitialisationCompletesOnTheNextFrameOnce) {
    // Some frames run first, so the completion is measured from the call and not from the start of
    // the engine.
    Frames(2);
    platform::LocalSocial social;
    social.Initialize(CountInit(), RecordShown());
    EXPECT_FALSE(social.isInitialized());
    EXPECT_EQ(initCompletes, 0) << "not inside the call";
    Frames(1);
    EXPECT_TRUE(social.isInitialized());
    EXPECT_EQ(initCompletes, 1);
    // Further frames must not repeat the completion.
    Frames(3);
    EXPECT_EQ(initCompletes, 1);
}

TEST_F(DeviceLocalSocial, AskedForDuringAFrameItCompletesInTheFollowingOne) {
    // A component of the first scene may ask from inside a frame (a reload runs at its end).
    struct AskOnUpdate : platform::Component {
        // Both pointers are filled in after AddComponent and before the first frame, so Update
        // never sees them null.
        platform::LocalSocial* social = nullptr;
        DeviceLocalSocial* test = nullptr;
        bool asked = false;
        void Update() override {
            // Update runs each frame; without this guard Initialize would be called again in the
            // second one.
            if (asked) return;
            asked = true;
            social->Initialize(test->CountInit(), test->RecordShown());
        }
    };
    platform::LocalSocial social;
    auto* asker = platform::GameObject::Create("asker")->AddComponent<AskOnUpdate>();
    asker->social = &social;
    asker->test = this;
    // The request is made from Update in this frame, so a completion check later in the same frame
    // would come too early.
    Frames(1);
    EXPECT_TRUE(asker->asked);
    EXPECT_EQ(initCompletes, 0) << "the frame it was asked in does not count";
    Frames(1);
    EXPECT_EQ(initCompletes, 1);
}

TEST_F(DeviceLocalSocial, ABackendGoneBeforeTheNextFrameCallsNothing) {
    auto social = std::make_unique<platform::LocalSocial>();
    social->Initialize(CountInit(), RecordShown());
    // The completion is still pending when the backend is destroyed. It has to be dropped, since
    // running it would touch a destroyed object.
    social.reset();
    Frames(2);
    EXPECT_EQ(initCompletes, 0);
}

TEST_F(DeviceLocalSocial, WindowFocusHidesAndShowsTheGameOnChangesOnly) {
    platform::LocalSocial social;
    Device::InstallSocial(&social);
    // These two changes come before the callback exists and are not stored up: Initialize does not
    // replay them.
    Device::SetWindowFocus(false);  // before Initialize: no callback to call yet
    Device::SetWindowFocus(true);
    social.Initialize(CountInit(), RecordShown());
    Device::SetWindowFocus(false);
    // The focus is already lost, so this repeat must not call the callback a second time.
    Device::SetWindowFocus(false);
    Device::SetWindowFocus(true);
    // Device was given the address of a local object, so it is taken out before that object goes
    // out of scope.
    Device::InstallSocial(nullptr);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

// ---- where the backends live ----

TEST(DeviceBackends, SilentUntilInstalledThenTheLocalOnesWriteIntoTheDataFolder) {
    TempFolder folder;
    {
        test::LogCapture log;
        Device::haptics().Play(HapticType::HeavyImpact);
        Device::analytics().ProgressionEvent(ProgressionStatus::Start, "1");
        Device::social().Initialize([] { FAIL() << "the stand-in never completes"; }, nullptr);
        EXPECT_FALSE(Device::social().isInitialized());
        EXPECT_TRUE(log.lines().empty()) << log.Text();
    }
    // From here the same Device calls reach the local backends, and the analytics file goes into
    // the temporary folder.
    platform::InstallLocalDeviceBackends(folder.Path(), platform::AudioOutput::Recording);
    {
        test::LogCapture log;
        Device::haptics().Play(HapticType::HeavyImpact);
        EXPECT_TRUE(log.Contains("haptic: heavy impact"));
    }
    Device::analytics().ProgressionEvent(ProgressionStatus::Start, "1");
    // Uninstalling comes before the last event, so "2" reaches no file and one line remains. It
    // also happens while the temporary folder still exists.
    platform::UninstallDeviceBackends();
    Device::analytics().ProgressionEvent(ProgressionStatus::Start, "2");
    EXPECT_EQ(ReadLines(folder.Path() / "analytics.jsonl").size(), 1u);
}

TEST(DeviceBackends, InstallingHandsBackWhatItReplaces) {
    platform::RecordingHaptics first, second;
    // Null means nothing was installed, so this test depends on earlier ones in the process having
    // removed their backends.
    EXPECT_EQ(Device::InstallHaptics(&first), nullptr);
    EXPECT_EQ(Device::InstallHaptics(&second), &first);
    // Only the backend installed last receives the call; the one it replaced must record nothing.
    Device::haptics().Vibrate();
    // Puts Device back to having no haptics backend, as both recorders are locals that end with
    // this test.
    EXPECT_EQ(Device::InstallHaptics(nullptr), &second);
    EXPECT_TRUE(first.played().empty());
    EXPECT_EQ(second.names(), (std::vector<std::string>{"vibration"}));
}

}  // namespace
