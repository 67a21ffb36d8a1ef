// The game's own scene and templates set every reference their components mark as needed.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "support/game_fixture.h"
#include "support/log_capture.h"

namespace {

TEST(GameContentWiring, EveryNeededReferenceIsSet) {
    test::TempPrefs prefs;
    test::LogCapture log;
    auto engine = test::GameEngine();
    EXPECT_FALSE(log.Contains("is not set")) << log.Text(platform::LogLevel::Error);
}

}  // namespace
