// Haptic feedback: intensities, the vibration switch, and the completion pattern.
#include "services/Haptics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/random.h"
#include "services/services_fixture.h"

namespace {

using Names = std::vector<std::string>;

// What a request for 3 plays: one success at once, three more after their gaps, then the light
// impact. The number given counts the repeats, so a request for 1 plays two successes and the
// light impact.
const Names kPattern = {"success", "success", "success", "success", "light impact"};
// Three waits of at most 17 frames, the closing 20, and some slack.
constexpr int kPatternFrames = 3 * 17 + 20 + 5;

// The recorder is installed by the base constructor, which runs before this member is initialised,
// so the component is created with the engine alive and its feedback already recorded. Each test
// gets its own component and starts with no pattern running.
class HapticsTest : public test::ServicesTest {
protected:
    Haptics* component = platform::GameObject::Create("Haptics")->AddComponent<Haptics>();
};

using HapticsVibrate = HapticsTest;
using HapticsSuccessPattern = HapticsTest;

TEST_F(HapticsVibrate, EachIntensityPlaysItsFeedback) {
    const struct {
        int intensity;
        Names played;
    } cases[] = {
        {0, {"selection"}},  {1, {"light impact"}}, {2, {"medium impact"}}, {3, {"heavy impact"}},
        {4, {"vibration"}},  {7, {"vibration"}},    {-1, {}},
    };
    for (const auto& c : cases) {
        haptics.Clear();
        component->HapticVibrate(c.intensity);
        EXPECT_EQ(haptics.names(), c.played) << "intensity " << c.intensity;
    }
}

TEST_F(HapticsVibrate, NothingAtAllWhileTheSwitchIsOff) {
    GameController::Vibration = false;
    // Covers the valid intensities as well as -1, which plays nothing even with the switch on.
    for (int intensity = -1; intensity <= 7; ++intensity) component->HapticVibrate(intensity);
    component->SuccessVibration(3);
    // A pattern plays over many frames, so its full length has to pass before an empty record
    // proves anything.
    Frames(kPatternFrames);
    EXPECT_TRUE(haptics.played().empty());
    EXPECT_FALSE(component->vibrating);
}

TEST_F(HapticsSuccessPattern, FourSuccessesAtDrawnGapsThenALightImpactTwentyFramesLater) {
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        haptics.Clear();
        // The gaps are the shared source's next three draws from 8 to 17.
        platform::Random::InitState(seed);
        // The upper bound of Range is exclusive, so 8 to 18 draws 8 to 17. Seeding again
        // afterwards rewinds the source, and the component then draws the same three gaps. This
        // holds only while nothing else draws from the source during the pattern.
        int gaps[3];
        for (int& gap : gaps) gap = platform::Random::Range(8, 18);
        platform::Random::InitState(seed);

        component->SuccessVibration(3);
        EXPECT_TRUE(component->vibrating);
        ASSERT_EQ(haptics.names(), Names{"success"}) << "the first one at once";
        Frames(kPatternFrames);

        ASSERT_EQ(haptics.names(), kPattern) << "seed " << seed;
        const auto& played = haptics.played();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(played[i + 1].frame - played[i].frame, gaps[i]) << "seed " << seed << " gap " << i;
            EXPECT_GE(gaps[i], 8);
            EXPECT_LE(gaps[i], 17);
        }
        EXPECT_EQ(played[4].frame - played[3].frame, 20);
        EXPECT_FALSE(component->vibrating);
    }
}

TEST_F(HapticsSuccessPattern, ARequestWhileOneRunsIsIgnoredAndOneAfterItPlaysAgain) {
    component->SuccessVibration(3);
    // Five frames is less than the shortest gap of 8, so the second request arrives while only the
    // first success has played.
    Frames(5);
    component->SuccessVibration(3);
    Frames(kPatternFrames);
    EXPECT_EQ(haptics.names(), kPattern);

    haptics.Clear();
    component->SuccessVibration(1);
    Frames(kPatternFrames);
    EXPECT_EQ(haptics.names(), (Names{"success", "success", "light impact"}));
}

TEST_F(HapticsSuccessPattern, SwitchingOffMidPatternDoesNotStopIt) {
    component->SuccessVibration(3);
    Frames(1);
    GameController::Vibration = false;
    Frames(kPatternFrames);
    EXPECT_EQ(haptics.names(), kPattern);
}

TEST_F(HapticsSuccessPattern, ADeactivatedHapticsObjectDoesNotBlockLaterPatterns) {
    component->SuccessVibration(3);
    // Deactivating cuts the pattern off midway. The new request must then be accepted, unlike one
    // made during a running pattern, and nothing left of the old pattern may mix into the record.
    component->gameObject()->SetActive(false);
    component->gameObject()->SetActive(true);
    haptics.Clear();
    component->SuccessVibration(3);
    Frames(kPatternFrames);
    EXPECT_EQ(haptics.names(), kPattern);
}

}  // namespace
