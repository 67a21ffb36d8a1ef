// Start-up of the analytics service and the social SDK, the progression reports, and the
// pause while the social SDK covers the game.
#include "services/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/clone.h"
#include "platform/core/content.h"
#include "platform/core/time.h"
#include "services/services_fixture.h"
#include "support/log_capture.h"

namespace {

using platform::Json;
using platform::ProgressionStatus;
using platform::RecordingAnalytics;
using platform::RecordingSocial;
using Event = RecordingAnalytics::Event;
using Calls = std::vector<std::string>;

class AnalyticsTest : public test::ServicesTest {
protected:
    // The first scene as the game has it: the services on an object of their own.
    void LoadServicesScene() {
        platform::ContentDocuments documents;
        documents.scene.file = "scene.json";
        // Level has no components. It stands for what belongs to the scene alone, so the reload
        // test can count it to see that old objects went.
        documents.scene.json = Json::parse(R"({"objects": [
            {"name": "Services", "components": [{"type": "AnalyticsManager"}]},
            {"name": "Level"}]})");
        std::string error;
        ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
    }
    static Event Progression(ProgressionStatus status, const std::string& name) {
        return {Event::Kind::Progression, status, name};
    }
};

using AnalyticsReports = AnalyticsTest;
using AnalyticsStartUp = AnalyticsTest;
using AnalyticsPause = AnalyticsTest;

TEST_F(AnalyticsReports, EachReportIsOneProgressionEventNamedByTheLevelInDecimal) {
    LoadServicesScene();
    // The lambdas capture nothing, so they convert to plain function pointers and get the manager
    // and the level as arguments. Level 120 checks that more than one digit comes out whole.
    const struct {
        const char* call;
        void (*report)(AnalyticsManager&, int);
        int level;
        Event expected;
    } cases[] = {
        {"started", [](AnalyticsManager& m, int l) { m.GameStarted(l); }, 7, Progression(ProgressionStatus::Start, "7")},
        {"completed", [](AnalyticsManager& m, int l) { m.GameFinished(true, l); }, 7,
         Progression(ProgressionStatus::Complete, "7")},
        {"failed", [](AnalyticsManager& m, int l) { m.GameFinished(false, l); }, 7,
         Progression(ProgressionStatus::Fail, "7")},
        {"completed", [](AnalyticsManager& m, int l) { m.GameFinished(true, l); }, 120,
         Progression(ProgressionStatus::Complete, "120")},
    };
    for (const auto& c : cases) {
        // Drops what start-up and the case before recorded, so the count of one below covers this
        // report alone.
        analytics.Clear();
        c.report(*AnalyticsManager::inst, c.level);
        ASSERT_EQ(analytics.events().size(), 1u) << c.call << " " << c.level;
        EXPECT_EQ(analytics.events()[0], c.expected)
            << c.call << " " << c.level << ": " << platform::Describe(analytics.events()[0]);
    }
}

TEST_F(AnalyticsStartUp, TheFirstSceneStartsTheServicesAndReloadsDoNotAgain) {
    LoadServicesScene();
    AnalyticsManager* first = AnalyticsManager::inst;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(analytics.initializeCount(), 1);
    // Initialize is the sole call so far: activation waits until the SDK says it has finished.
    EXPECT_EQ(social.calls(), Calls{RecordingSocial::kInitialize});

    // Two rounds, because one cannot show a pile-up: copies left behind by every load would give
    // two Services objects after the first reload as well, but three after the second.
    for (int reload = 1; reload <= 2; ++reload) {
        engine.LoadScene(0);
        Frames(2);  // the reload, then the end of the frame that frees the copy
        EXPECT_EQ(analytics.initializeCount(), 1) << "reload " << reload;
        EXPECT_EQ(social.calls(), Calls{RecordingSocial::kInitialize}) << "reload " << reload;
        const std::vector<AnalyticsManager*> alive = platform::FindObjectsOfType<AnalyticsManager>();
        ASSERT_EQ(alive.size(), 1u) << "reload " << reload;
        EXPECT_EQ(alive[0], first);
        // A copy that took over the static before going away would leave it on a destroyed
        // manager.
        EXPECT_EQ(AnalyticsManager::inst.get(), first);
    }
    // The copy's object stays with its scene: the kept one and this load's.
    int services = 0;
    for (platform::GameObject* root : engine.scene().roots()) services += root->name() == "Services" ? 1 : 0;
    EXPECT_EQ(services, 2);
    EXPECT_EQ(engine.scene().roots().size(), 3u) << "one Level, not one per load";
}

TEST_F(AnalyticsStartUp, AnSdkInitialisedAlreadyIsActivatedAtOnce) {
    social.SetInitialized(true);
    LoadServicesScene();
    // The lists are compared whole, so this also proves the order, and that Initialize is not
    // called a second time on a ready SDK.
    EXPECT_EQ(social.calls(), (Calls{RecordingSocial::kEnableAutoLogAppEvents, RecordingSocial::kActivateApp}));
    EXPECT_EQ(analytics.initializeCount(), 1);
}

TEST_F(AnalyticsStartUp, WhenInitialisationEndsTheAppIsActivatedOrTheFailureLogged) {
    for (const bool succeeded : {true, false}) {
        // Puts the SDK back to not initialised, so that the second round has to wait for the
        // callback too.
        social.SetInitialized(false);
        LoadServicesScene();
        // Removes the Initialize call made during the load; what is recorded from here on comes
        // from the callback.
        social.ClearCalls();
        test::LogCapture log;
        ASSERT_TRUE(social.CompleteInit(succeeded));
        if (succeeded) {
            EXPECT_EQ(social.calls(), (Calls{RecordingSocial::kEnableAutoLogAppEvents, RecordingSocial::kActivateApp}));
            EXPECT_TRUE(log.lines().empty()) << log.Text();
        } else {
            EXPECT_TRUE(social.calls().empty());
            ASSERT_EQ(log.lines().size(), 1u) << log.Text();
            EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Debug);
            EXPECT_NE(log.lines()[0].message.find("social SDK"), std::string::npos) << log.lines()[0].message;
        }
        // Without this the second round's manager would meet the kept one, as a reload's copy
        // does, and would not start the services itself. The frame after it lets the destruction
        // take effect.
        platform::Destroy(AnalyticsManager::inst->gameObject());
        Frames(1);
    }
}

TEST_F(AnalyticsPause, HiddenTheGameStandsStillShownItRunsAtNormalSpeed) {
    LoadServicesScene();
    Frames(1);
    ASSERT_TRUE(social.ShowGame(false));
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    const float stoppedAt = platform::Time::time();
    Frames(10);
    // Exact equality holds because a time scale of zero adds nothing in any of the ten frames.
    EXPECT_EQ(platform::Time::time(), stoppedAt);

    ASSERT_TRUE(social.ShowGame(true));
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
    Frames(10);
    // Time goes on from where it stopped: ten frames add ten frame lengths, and the frames spent
    // hidden are not made up. The tolerance covers float rounding.
    EXPECT_NEAR(platform::Time::time(), stoppedAt + 10 * test::kFrame, 1e-4);
}

TEST_F(AnalyticsPause, TheLocalSdkFollowsTheWindowFocusOnceItHasStarted) {
    platform::LocalSocial local;
    // Must come before the scene loads, since the manager starts whichever social SDK is installed
    // by then.
    platform::Device::InstallSocial(&local);
    LoadServicesScene();
    Frames(1);
    EXPECT_TRUE(local.activated()) << "initialised on the next frame, then activated";
    EXPECT_TRUE(local.autoLogAppEvents());

    // No frame runs between the focus change and the check, so the time scale has to change within
    // the call itself.
    platform::Device::SetWindowFocus(false);
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    platform::Device::SetWindowFocus(true);
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
    // The local SDK lives on this function's stack; the fixture's recorder goes back in before it
    // is destroyed, so the device keeps no dangling pointer.
    platform::Device::InstallSocial(&social);
}

TEST_F(AnalyticsPause, CallbacksArrivingAfterTheManagerIsGoneDoNothing) {
    LoadServicesScene();
    platform::Destroy(AnalyticsManager::inst->gameObject());
    Frames(1);
    test::LogCapture log;
    // With a live manager the first call would stop the clock and the second would log a line. A
    // time scale of one and an empty log therefore show that neither had an effect.
    EXPECT_TRUE(social.ShowGame(false));
    EXPECT_TRUE(social.CompleteInit(false));
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
    EXPECT_TRUE(log.lines().empty()) << log.Text();
}

}  // namespace
