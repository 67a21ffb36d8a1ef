// Routine scheduling: first step inline, wait boundaries, order, and the owner's lifetime.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/core/clone.h"
#include "platform/core/registry.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace {

using platform::Component;
using platform::GameObject;
using platform::Routine;
using platform::RoutineHandle;
using test::Journal;
using ::testing::ElementsAre;

// Starts routines on request and writes what they do to the journal.
class Runner : public Component {
public:
    // The name is taken by value so that the coroutine keeps its own copy across waits. A count of
    // 2 gives a0 at once, a1 one frame later and aend the frame after; a count of 0 writes only
    // the end line and never waits.
    Routine Steps(std::string name, int count) {
        for (int i = 0; i < count; ++i) {
            Journal::Add(name + std::to_string(i));
            co_await platform::NextFrame();
        }
        Journal::Add(name + "end");
    }
    // Stores the frame of resumption through the pointer, which must stay valid as long as the
    // routine can resume. Callers start it at -1 to mean not yet.
    Routine WaitThenMark(float seconds, int* frameDone) {
        co_await platform::WaitForSeconds(seconds);
        *frameDone = platform::Time::frameCount();
    }
    Routine MarkAfterFrames(int frames, int* frameDone) {
        co_await platform::WaitFrames(frames);
        *frameDone = platform::Time::frameCount();
    }
    Routine PhysicsSteps(int* steps) {
        // Has no end of its own and runs until its owner stops it. The count rises after the wait,
        // so the inline first step adds nothing.
        for (;;) {
            co_await platform::NextFixedStep();
            ++*steps;
        }
    }
    Routine DeactivateOwnObjectThenMark() {
        Journal::Add("before");
        // The call happens inside the running coroutine, which still carries on to its next wait;
        // only there can it be left for good.
        gameObject()->SetActive(false);
        co_await platform::NextFrame();
        Journal::Add("after");  // must never run: the object went inactive
    }
};
REGISTER_COMPONENT(Runner);

class Routines : public test::EngineTest {
protected:
    void SetUp() override {
        Journal::Clear();
        runner = GameObject::Create("runner")->AddComponent<Runner>();
    }
    Runner* runner = nullptr;
};

TEST_F(Routines, FirstStepRunsInsideStartThenOncePerFrameInStartOrder) {
    runner->StartCoroutine(runner->Steps("a", 2));
    runner->StartCoroutine(runner->Steps("b", 2));
    // No frame has run yet, so both lines come from inside the StartCoroutine calls.
    EXPECT_THAT(Journal::Lines(), ElementsAre("a0", "b0"));
    Frames(1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("a0", "b0", "a1", "b1"));
    Frames(1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("a0", "b0", "a1", "b1", "aend", "bend"));
}

// Waits begun during a frame's updates at a steady 1/60 s: the frame at which it resumes.
struct WaitCase {
    const char* name;
    float seconds;
    int resumeFrame;  // the wait begins during frame 0
};

// Each case gets its own engine, so the frame count starts from 0 every time.
class SecondsWaits : public Routines, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SecondsWaits, ResumeOnTheFirstFrameWhoseSummedTimesReachTheWait) {
    Frames(1);  // frame 0 has run; the wait begins "during" it
    int done = -1;
    runner->StartCoroutine(runner->WaitThenMark(GetParam().seconds, &done));
    // Checks every frame before the expected one: for 18 it runs frames 1 to 17, and the call
    // after the loop is the 18th. For 1 the loop does not run at all.
    for (int frame = 1; frame < GetParam().resumeFrame; ++frame) {
        Frames(1);
        ASSERT_EQ(done, -1) << "resumed early, at frame " << frame;
    }
    Frames(1);
    EXPECT_EQ(done, GetParam().resumeFrame);
}

// At 60 frames a second, 0.31 s is 18.6 frames and so resumes at 19, and 1.1 s is 66. The exact
// boundaries catch rounding: a sum that came out slightly short would resume one frame late.
INSTANTIATE_TEST_SUITE_P(Boundaries, SecondsWaits,
                         ::testing::Values(WaitCase{"OnAFrameBoundary", 0.3f, 18},  // 18 x 1/60 = 0.3 exactly
                                           WaitCase{"JustPastAFrameBoundary", 0.31f, 19},
                                           WaitCase{"TheJumpsLength", 1.1f, 66},
                                           WaitCase{"Zero", 0.0f, 1}),  // never in the frame it began
                         test::CaseNames{});

TEST_F(Routines, TimeWaitsStandStillAtTimeScaleZeroButFrameWaitsGoOn) {
    int secondsDone = -1, framesDone = -1;
    engine.time().SetTimeScale(0);
    runner->StartCoroutine(runner->WaitThenMark(0.1f, &secondsDone));
    runner->StartCoroutine(runner->MarkAfterFrames(3, &framesDone));
    // Thirty frames are 0.5 s unscaled, far more than the 0.1 s wait, so a wait that ignored the
    // time scale would have finished.
    Frames(30);
    EXPECT_EQ(secondsDone, -1);
    EXPECT_NE(framesDone, -1);
    engine.time().SetTimeScale(1);
    // The wait needs six frames of 1/60 s; the seventh is a margin.
    Frames(7);
    EXPECT_NE(secondsDone, -1);
}

TEST_F(Routines, PhysicsStepWaitsResumeOncePerFixedStep) {
    int steps = 0;
    runner->StartCoroutine(runner->PhysicsSteps(&steps));
    Frames(6, 0.02f);
    EXPECT_EQ(steps, 6);
    // Adds 4 x 0.01 = 0.04 s, which is two more steps on top of the six.
    Frames(4, 0.01f);  // half a step per frame
    EXPECT_EQ(steps, 8);
}

TEST_F(Routines, DeactivatingTheObjectEndsItsRoutinesForGood) {
    RoutineHandle handle = runner->StartCoroutine(runner->Steps("a", 100));
    Frames(2);
    runner->gameObject()->SetActive(false);
    // Checked before another frame runs: the routine ends with the deactivation, not at its next
    // turn.
    EXPECT_FALSE(handle.running());
    runner->gameObject()->SetActive(true);
    Frames(3);
    EXPECT_THAT(Journal::Lines(), ElementsAre("a0", "a1", "a2")) << "a routine does not come back with its object";
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectNeverRunsPastTheWait) {
    RoutineHandle handle = runner->StartCoroutine(runner->DeactivateOwnObjectThenMark());
    EXPECT_FALSE(handle.running());
    // Makes the owner active again, so that a routine merely paused would resume and write its
    // second line.
    runner->gameObject()->SetActive(true);
    Frames(3);
    EXPECT_THAT(Journal::Lines(), ElementsAre("before"));
}

TEST_F(Routines, DestroyedOwnerMidWaitNeverRunsTheCodeAfterTheAwait) {
    runner->StartCoroutine(runner->Steps("a", 5));
    // Destruction waits for the end of the frame, so the routine takes one more step. The runner
    // pointer must not be used after the frames below.
    platform::Destroy(runner->gameObject());
    Frames(3);
    EXPECT_THAT(Journal::Lines(), ElementsAre("a0", "a1")) << "the frame of the Destroy still runs; then nothing";
}

TEST_F(Routines, StoppingThroughTheHandleAndStoppingAFinishedRoutine) {
    RoutineHandle a = runner->StartCoroutine(runner->Steps("a", 3));
    RoutineHandle b = runner->StartCoroutine(runner->Steps("b", 0));
    EXPECT_TRUE(a.running());
    EXPECT_FALSE(b.running()) << "b finished inside the start call";
    b.Stop();  // harmless
    Frames(1);
    a.Stop();
    // A second Stop on the same handle must do nothing. Without the first, a2 would follow in the
    // next frame.
    a.Stop();
    Frames(3);
    EXPECT_THAT(Journal::Lines(), ElementsAre("a0", "bend", "a1"));
}

TEST_F(Routines, OldHandleDoesNotStopARoutineThatReusedItsSlot) {
    RoutineHandle old = runner->StartCoroutine(runner->Steps("old", 0));
    // Starts and finishes many routines so that the place used by the first is likely to be taken
    // again before the old handle is used.
    for (int i = 0; i < 50; ++i) runner->StartCoroutine(runner->Steps("x", 0));
    RoutineHandle fresh = runner->StartCoroutine(runner->Steps("new", 3));
    old.Stop();
    EXPECT_TRUE(fresh.running());
}

TEST_F(Routines, InactiveObjectCannotStartARoutine) {
    runner->gameObject()->SetActive(false);
    // Must exist before the start call, whose message it is there to catch.
    test::LogCapture log;
    RoutineHandle handle = runner->StartCoroutine(runner->Steps("a", 1));
    EXPECT_FALSE(handle.running());
    // Calling Steps only creates the routine; the empty journal shows that even its inline first
    // step was not run.
    EXPECT_TRUE(Journal::Lines().empty());
    EXPECT_TRUE(log.Contains("not active"));
}

}  // namespace
