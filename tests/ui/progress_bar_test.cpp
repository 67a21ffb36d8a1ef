// The progress bar on bare objects: the runner, the finish line and the bar's image.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/engine_fixture.h"
#include "ui/ProgressBar.h"

namespace {

using platform::GameObject;

// The bar's three references are set by hand before the first frame, in place of a scene file.
// Runner and finish share x and height, so the distance between them is simply the difference in
// z.
class ProgressBarTest : public test::EngineTest {
protected:
    void SetUp() override {
        runner = GameObject::Create("Player")->transform();
        GameObject* finish = GameObject::Create("FinishLine");
        finish->transform()->SetPosition({0, -30, 100});
        GameObject* bar = GameObject::Create("Progress");
        bar->AddComponent<platform::RectTransform>();
        fill = bar->AddComponent<platform::Image>();
        auto* progress = bar->AddComponent<ProgressBar>();
        progress->fillImage = fill;
        progress->PC = runner;
        progress->FinishLine = finish->transform();
        // The runner has to stand at its start before this first frame, because the fills expected
        // below are measured against the full distance of 100 from here.
        runner->SetPosition({0, -30, 0});
        Frames(1);
    }
    platform::Transform* runner = nullptr;
    platform::Image* fill = nullptr;
};

// The fill is 1 - (distance left / full distance) squared. Halfway, 50 of 100 is left, which gives
// 1 - 0.25 = 0.75 and not 0.5.
TEST_F(ProgressBarTest, FillsWithTheSquaredDistanceToTheFinish) {
    const platform::Vector3 start{0, -30, 0}, end{0, -30, 100};
    struct Step {
        float along;  // the share of the straight line covered
        float fill;
    };
    for (const Step step : {Step{0, 0}, Step{0.5f, 0.75f}, Step{1, 1}}) {
        runner->SetPosition(start + (end - start) * step.along);
        Frames(1);
        EXPECT_NEAR(fill->fillAmount(), step.fill, 1e-4f) << "at " << step.along << " of the way";
    }
}

TEST_F(ProgressBarTest, FarPastTheFinishTheBarKeepsItsLastFill) {
    runner->SetPosition({0, -30, 50});
    Frames(1);
    // The runner is now 950 beyond the line, where the formula would give 1 - 90.25, far below
    // zero.
    runner->SetPosition({0, -30, 1050});
    Frames(1);
    EXPECT_NEAR(fill->fillAmount(), 0.75f, 1e-4f);
}

TEST_F(ProgressBarTest, JustPastTheFinishLineTheBarKeepsItsLastFill) {
    runner->SetPosition({0, -30, 99});
    Frames(1);
    const float atTheLine = fill->fillAmount();
    ASSERT_GT(atTheLine, 0.99f);
    runner->SetPosition({0, -30, 100.01f});  // nearer the line's centre, but past it
    Frames(1);
    // At z 99 the fill is 0.9999, while a distance of 0.01 would bring it to about 1. The exact
    // comparison therefore shows that no update took place.
    EXPECT_EQ(fill->fillAmount(), atTheLine);
}

}  // namespace
