// The HUD diamond icon answers a diamond landing in the counter: it swells and settles back,
// and only for changes after the level's start (the saved total shown at load is no arrival).
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"
#include "ui/CounterPulse.h"

namespace {

using platform::GameObject;

class CounterPulseTest : public test::EngineTest {
protected:
    void SetUp() override {
        GameObject* amount = GameObject::Create("Amount");
        label = amount->AddComponent<platform::Text>();
        label->SetText("120");  // the saved total, written before the first frame
        icon = GameObject::Create("Icon");
        icon->transform()->SetLocalScale(platform::Vector3(2));
        pulse = icon->AddComponent<CounterPulse>();
        pulse->counter = label;
    }
    float Scale() const { return icon->transform()->localScale().x; }

    platform::Text* label = nullptr;
    GameObject* icon = nullptr;
    CounterPulse* pulse = nullptr;
};

TEST_F(CounterPulseTest, SwellsWhenTheNumberChangesAndSettlesBackToItsOwnSize) {
    Frames(10);
    EXPECT_FLOAT_EQ(Scale(), 2) << "the number shown at the start is not an arrival";

    label->SetText("121");
    Frames(1);
    const float first = Scale();
    EXPECT_GT(first, 2) << "grows at once";
    Frames(4);
    EXPECT_GT(Scale(), first) << "still growing toward its peak";
    EXPECT_LE(Scale(), 2 * (1 + pulse->growth) + 1e-4f) << "never past the peak";
    Frames(20);  // 0.3 s is 18 frames
    EXPECT_FLOAT_EQ(Scale(), 2) << "back to its own size, not near it";

    // A second diamond mid-pulse starts the swell again from the top.
    label->SetText("122");
    Frames(10);
    label->SetText("123");
    Frames(17);
    EXPECT_GT(Scale(), 2) << "the pulse restarted 17 frames ago is not over";
    Frames(2);
    EXPECT_FLOAT_EQ(Scale(), 2);
}

}  // namespace
