/*
 * Checks the mapping between keys and their names, and how InputState turns raw events into one
 * snapshot per frame. Events pushed between frames wait in the state until BeginFrame folds them,
 * in order, into the snapshot. Pressed and released tell what happened during the frame, while
 * held tells how things stand at its end, so a quick tap can be pressed and not held. Most tests
 * are tables of event lists run through RunFrames, with one expected row per frame.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(KeyNames, EveryKeyIsFoundByItsOwnName) {
    // Goes through the enum by number, so the keys have to run from 0 to kKeyCount - 1 without
    // gaps. Two keys sharing a name would fail here, since a lookup can return only one of them.
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        const std::optional<Key> found = KeyFromName(KeyName(key));
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(found.has_value()) << KeyName(key);
        EXPECT_EQ(*found, key) << KeyName(key);
    }
}

TEST(KeyNames, LookupIgnoresCase) {
    struct Case {
        const char* text;
        Key key;
    };
    const Case cases[] = {
        {"r", Key::R}, {"R", Key::R}, {"escape", Key::Escape}, {"ESCAPE", Key::Escape},
        {"eNtEr", Key::Enter}, {"space", Key::Space}, {"down", Key::Down}, {"LEFT", Key::Left},
    };
    for (const Case& c : cases) {
        const std::optional<Key> found = KeyFromName(c.text);
        ASSERT_TRUE(found.has_value()) << c.text;
        EXPECT_EQ(*found, c.key) << c.text;
    }
}

TEST(KeyNames, RejectsWordsThatAreNotKeys) {
    // The whole word must match: no trimming, no short forms, no extra characters. "Count" is an
    // enumerator but not a key, and "?" is the placeholder KeyName gives for it, which must not
    // read back as a key.
    for (const char* text : {"", "Count", "Esc", " R", "R ", "RR", "Escape2", "?"}) {
        EXPECT_FALSE(KeyFromName(text).has_value()) << "'" << text << "'";
    }
}

TEST(KeyNames, ValueOutsideTheEnumGetsAPlaceholder) { EXPECT_STREQ(KeyName(Key::Count), "?"); }

// Feeds one list of events per frame and keeps every frame's snapshot.
std::vector<InputSnapshot> RunFrames(const std::vector<std::vector<InputEvent>>& frames) {
    // One state for all frames, so what is held and where the pointer is carry over from frame to
    // frame.
    InputState state;
    std::vector<InputSnapshot> snapshots;
    for (const std::vector<InputEvent>& events : frames) {
        for (const InputEvent& event : events) state.Push(event);
        // BeginFrame returns a reference to the state's own snapshot; push_back stores a copy,
        // which keeps this frame's values when the next one begins.
        snapshots.push_back(state.BeginFrame());
    }
    return snapshots;
}

// The tables below fill this by position, so the order pressed, held, released matters.
struct Flags {
    bool pressed;
    bool held;
    bool released;
};

// The two points differ in both coordinates, so a mix-up of either one shows.
const glm::vec2 kA(100.0f, 200.0f);
const glm::vec2 kB(300.0f, 50.0f);

TEST(InputStatePointer, FlagsFollowTheEventsOfEachFrame) {
    using E = InputEvent;
    struct Case {
        const char* name;
        std::vector<std::vector<InputEvent>> frames;
        std::vector<Flags> expected;
    };
    // Held is the state after the frame's last event. Down and up in one frame therefore give
    // pressed and released without held, and up followed by down gives all three. A down while
    // already held is no new press, and one up ends the hold however many downs came before it.
    const Case cases[] = {
        {"tap spread over frames",
         {{E::PointerDown(kA)}, {}, {E::PointerUp(kA)}, {}},
         {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}}},
        {"down and up in one frame",
         {{E::PointerDown(kA), E::PointerUp(kA)}, {}},
         {{true, false, true}, {false, false, false}}},
        {"up without a down", {{E::PointerUp(kA)}, {}}, {{false, false, false}, {false, false, false}}},
        {"second down while held",
         {{E::PointerDown(kA)}, {E::PointerDown(kB)}, {E::PointerUp(kB)}},
         {{true, true, false}, {false, true, false}, {false, false, true}}},
        {"second up after the release",
         {{E::PointerDown(kA), E::PointerUp(kA)}, {E::PointerUp(kA)}},
         {{true, false, true}, {false, false, false}}},
        {"release and press again in one frame",
         {{E::PointerDown(kA)}, {E::PointerUp(kA), E::PointerDown(kB)}, {}},
         {{true, true, false}, {true, true, true}, {false, true, false}}},
        {"moves alone", {{E::PointerMove(kA)}, {E::PointerMove(kB)}}, {{false, false, false}, {false, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<InputSnapshot> snapshots = RunFrames(c.frames);
        // Indexes snapshots by the expected rows, so a case must not list more rows than it has
        // frames.
        for (std::size_t frame = 0; frame < c.expected.size(); ++frame) {
            SCOPED_TRACE(::testing::Message() << "frame " << frame);
            EXPECT_EQ(snapshots[frame].pointerPressed, c.expected[frame].pressed);
            EXPECT_EQ(snapshots[frame].pointerHeld, c.expected[frame].held);
            EXPECT_EQ(snapshots[frame].pointerReleased, c.expected[frame].released);
        }
    }
}

// The events land in one frame; an empty frame follows, so the position is also checked
// to survive a frame without events.
TEST(InputStatePointer, PositionIsTheLastOneThatCounted) {
    using E = InputEvent;
    struct Case {
        const char* name;
        std::vector<InputEvent> events;
        glm::vec2 expected;
    };
    // An up with no press before it is ignored altogether, position included, so the pointer stays
    // at kA. An up that ends a press does move it, to kB.
    const Case cases[] = {
        {"hover without pressing", {E::PointerMove(kA)}, kA},
        {"drag while held", {E::PointerDown(kA), E::PointerMove(kB)}, kB},
        {"second down while held still moves", {E::PointerDown(kA), E::PointerDown(kB)}, kB},
        {"release point is kept", {E::PointerDown(kA), E::PointerUp(kB)}, kB},
        {"stray up does not move", {E::PointerMove(kA), E::PointerUp(kB)}, kA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<InputSnapshot> snapshots = RunFrames({c.events, {}});
        EXPECT_EQ(snapshots[0].pointerPosition, c.expected);
        EXPECT_EQ(snapshots[1].pointerPosition, c.expected);
    }
}

TEST(InputStatePointer, PushedEventsWaitForTheNextFrame) {
    InputState state;
    state.BeginFrame();
    state.Push(InputEvent::PointerDown(kA));
    // Push alone changes nothing a reader of Current() can see, so the input stays the same for a
    // whole frame.
    EXPECT_FALSE(state.Current().pointerHeld);
    EXPECT_EQ(state.Current().pointerPosition, glm::vec2(0.0f));

    const InputSnapshot& snapshot = state.BeginFrame();
    // The same object, not an equal copy: code that needs a frame's values later has to copy them,
    // as RunFrames does.
    EXPECT_EQ(&snapshot, &state.Current());
    EXPECT_TRUE(snapshot.pointerPressed);
    EXPECT_EQ(snapshot.pointerPosition, kA);
}

TEST(InputStateKeys, FlagsFollowTheEventsOfEachFrame) {
    using E = InputEvent;
    struct KeyFlags {
        bool pressed;
        bool held;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<InputEvent>> frames;
        std::vector<KeyFlags> expected;  // for Key::R
    };
    // A repeated down from a key kept pressed leaves it held but does not count as pressed again.
    // The last two cases check that another key's events leave R alone.
    const Case cases[] = {
        {"press spread over frames",
         {{E::KeyDown(Key::R)}, {}, {E::KeyUp(Key::R)}},
         {{true, true}, {false, true}, {false, false}}},
        {"auto-repeat is not a new press",
         {{E::KeyDown(Key::R)}, {E::KeyDown(Key::R)}, {E::KeyDown(Key::R)}},
         {{true, true}, {false, true}, {false, true}}},
        {"down and up in one frame", {{E::KeyDown(Key::R), E::KeyUp(Key::R)}, {}}, {{true, false}, {false, false}}},
        {"up without a down", {{E::KeyUp(Key::R)}}, {{false, false}}},
        {"another key", {{E::KeyDown(Key::Space)}, {E::KeyUp(Key::Space)}}, {{false, false}, {false, false}}},
        {"other key released while R held",
         {{E::KeyDown(Key::R), E::KeyDown(Key::Space)}, {E::KeyUp(Key::Space)}},
         {{true, true}, {false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<InputSnapshot> snapshots = RunFrames(c.frames);
        for (std::size_t frame = 0; frame < c.expected.size(); ++frame) {
            SCOPED_TRACE(::testing::Message() << "frame " << frame);
            EXPECT_EQ(snapshots[frame].KeyPressed(Key::R), c.expected[frame].pressed);
            EXPECT_EQ(snapshots[frame].KeyHeld(Key::R), c.expected[frame].held);
        }
    }
}

TEST(InputStateKeys, KeysDoNotDisturbThePointer) {
    const std::vector<InputSnapshot> snapshots = RunFrames({{InputEvent::PointerDown(kA), InputEvent::KeyDown(Key::Enter)}});
    EXPECT_TRUE(snapshots[0].pointerPressed);
    EXPECT_EQ(snapshots[0].pointerPosition, kA);
    EXPECT_TRUE(snapshots[0].KeyPressed(Key::Enter));
}

TEST(InputStateKeys, UnmappedKeyIsIgnored) {
    // Key::Count is one past the last real key. Such an event must not touch any key's flags, and
    // asking for Count itself must answer false instead of reading past the end.
    const std::vector<InputSnapshot> snapshots = RunFrames({{InputEvent::KeyDown(Key::Count)}});
    EXPECT_FALSE(snapshots[0].KeyPressed(Key::Count));
    EXPECT_FALSE(snapshots[0].KeyHeld(Key::Count));
    for (std::size_t i = 0; i < kKeyCount; ++i) EXPECT_FALSE(snapshots[0].KeyHeld(static_cast<Key>(i))) << i;
}

}  // namespace
}  // namespace platform
