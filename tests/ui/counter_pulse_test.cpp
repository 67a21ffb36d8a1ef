// The HUD diamond icon answers each diamond that lands in the counter: it swells and settles
// back to its own size, and a diamond landing mid-pulse starts the swell again.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "support/engine_fixture.h"
#include "ui/CounterPulse.h"

namespace {

using platform::GameObject;

class CounterPulseTest : public test::EngineTest {
protected:
    void SetUp() override {
        icon = GameObject::Create("Icon");
        icon->transform()->SetLocalScale(platform::Vector3(2));
        pulse = icon->AddComponent<CounterPulse>();
    }
    float Scale() const { return icon->transform()->localScale().x; }

    GameObject* icon = nullptr;
    CounterPulse* pulse = nullptr;
};

TEST_F(CounterPulseTest, SwellsWhenADiamondLandsAndSettlesBackToItsOwnSize) {
    Frames(10);
    EXPECT_FLOAT_EQ(Scale(), 2) << "no arrival, no pulse";

    pulse->Pulse();
    Frames(1);
    const float first = Scale();
    EXPECT_GT(first, 2) << "swells at once";
    EXPECT_LE(first, 2 * pulse->swell + 1e-4f) << "never past the swell";
    Frames(5);
    EXPECT_LT(Scale(), first) << "settling";
    EXPECT_GT(Scale(), 2);
    Frames(15);  // 0.25 s is 15 frames
    EXPECT_FLOAT_EQ(Scale(), 2) << "back to its own size, not near it";

    // A second diamond mid-pulse starts the swell again from the top.
    pulse->Pulse();
    Frames(8);
    pulse->Pulse();
    Frames(12);
    EXPECT_GT(Scale(), 2) << "the pulse restarted 12 frames ago is not over";
    Frames(5);
    EXPECT_FLOAT_EQ(Scale(), 2);
}

}  // namespace
