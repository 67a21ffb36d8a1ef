// The window's events as the game sees them, and the loop's clock; no window needed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/app/frame_clock.h"
#include "platform/app/sdl_input.h"

namespace {

using platform::InputEvent;
using platform::Vector2;
using platform::WindowChanges;

// A 270 x 480 point window drawn at twice the density.
const Vector2 kWindow(270, 480), kDrawable(540, 960);

// Coordinates are window points with y counted down from the top, as SDL reports them. A which of
// SDL_TOUCH_MOUSEID marks a click that SDL made from a touch; the default 0 stands for an ordinary
// mouse.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Finger positions are fractions of the window from 0 to 1, y down, unlike the points of a mouse
// event. The id ties a finger's down, motion and up together.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

// Feeds the events in order into one WindowChanges, so a test sees the sum of the batch. The
// translator belongs to the caller because it remembers a held pointer from one call to the next,
// while the changes start empty on each call.
WindowChanges Translate(platform::SdlInputTranslator& translator, std::initializer_list<SDL_Event> events) {
    WindowChanges changes;
    for (const SDL_Event& e : events) translator.Translate(e, kWindow, kDrawable, changes);
    return changes;
}

void ExpectPointer(const InputEvent& event, InputEvent::Type type, Vector2 pixels) {
    EXPECT_EQ(event.type, type);
    EXPECT_FLOAT_EQ(event.position.x, pixels.x);
    EXPECT_FLOAT_EQ(event.position.y, pixels.y);
}

TEST(WindowInput, TheLeftButtonIsThePointerInDrawablePixelsFromTheBottomLeft) {
    platform::SdlInputTranslator translator;
    // At twice the density the point (10, 30) is pixel (20, 60) from the top, and 960 - 60 gives
    // 900 from the bottom. The release at y 480 is on the window's bottom edge, so it lands on 0.
    const WindowChanges changes = Translate(translator, {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 30),
                                                         MouseButton(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_RIGHT),
                                                         MouseButton(SDL_MOUSEBUTTONUP, 100, 480)});
    // Asserted rather than expected: the lines below index the vector and would read past its end
    // if an event were missing.
    ASSERT_EQ(changes.input.size(), 2u) << "the right button is not the pointer";
    ExpectPointer(changes.input[0], InputEvent::Type::PointerDown, {20, 900});
    ExpectPointer(changes.input[1], InputEvent::Type::PointerUp, {200, 0});
}

TEST(WindowInput, TheFirstFingerIsThePointerAndNeitherItsMouseCopyNorASecondFingerCount) {
    platform::SdlInputTranslator translator;
    // Finger 7 goes down at (0.25 * 540, (1 - 0.75) * 960) = (135, 240). The click at (67, 360) is
    // almost the same spot, as the mouse copy of that touch would be, so counting it would press
    // twice. Finger 8 comes, moves and lifts while 7 is held, and must neither move the pointer
    // nor end the press.
    const WindowChanges changes = Translate(
        translator, {Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f), MouseButton(SDL_MOUSEBUTTONDOWN, 67, 360, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                     Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f), Finger(SDL_FINGERMOTION, 8, 0.8f, 0.1f),
                     Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), Finger(SDL_FINGERUP, 8, 0.8f, 0.1f), Finger(SDL_FINGERUP, 7, 0.5f, 0.25f)});
    ASSERT_EQ(changes.input.size(), 3u);
    ExpectPointer(changes.input[0], InputEvent::Type::PointerDown, {135, 240});
    ExpectPointer(changes.input[1], InputEvent::Type::PointerMove, {270, 480});
    ExpectPointer(changes.input[2], InputEvent::Type::PointerUp, {270, 720});
}

TEST(WindowInput, LosingTheFocusReleasesAHeldPointerAndIsReportedForTheSocialPause) {
    platform::SdlInputTranslator translator;
    WindowChanges changes = Translate(translator, {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 30), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_EQ(changes.focus, WindowChanges::Focus::Lost);
    ASSERT_EQ(changes.input.size(), 2u);
    // A focus event carries no position, so the release has to come from the remembered one: the
    // same (20, 900) where the button went down.
    ExpectPointer(changes.input[1], InputEvent::Type::PointerUp, {20, 900});
    // The same translator goes on, now with the pointer already released. The changes are new, so
    // the single input counted below is the button's own release, not the one made up when the
    // focus went.
    changes = Translate(translator, {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), MouseButton(SDL_MOUSEBUTTONUP, 10, 30)});
    EXPECT_EQ(changes.focus, WindowChanges::Focus::Gained);
    ASSERT_EQ(changes.input.size(), 1u) << "the late release passes on; the input state ignores it";
}

TEST(WindowInput, KeysTheGameKnowsAndTheWindowsOwnEvents) {
    platform::SdlInputTranslator translator;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Each event touches a different part of the changes: keys go to the input list in order, the
    // size change and the quit only set flags. Q is pressed between R's down and up, so dropping
    // it must not disturb the pair.
    const WindowChanges changes = Translate(translator, {KeyEvent(SDL_KEYDOWN, SDLK_r), KeyEvent(SDL_KEYDOWN, SDLK_q),
                                                         KeyEvent(SDL_KEYUP, SDLK_r), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), quit});
    ASSERT_EQ(changes.input.size(), 2u) << "Q means nothing to the game";
    EXPECT_EQ(changes.input[0].type, InputEvent::Type::KeyDown);
    EXPECT_EQ(changes.input[0].key, platform::Key::R);
    EXPECT_EQ(changes.input[1].type, InputEvent::Type::KeyUp);
    EXPECT_TRUE(changes.resized);
    EXPECT_TRUE(changes.quit);
}

TEST(WindowClock, TheGameGetsTheMeasuredFrameExceptAfterAStallOrABackwardClock) {
    // The table fixes the behaviour at 0.05 s (passed through) and at 2 s (replaced by one target
    // frame), and leaves open where between them a slow frame becomes a stall.
    const struct {
        double measured;
        int rate;
        float given;
    } cases[] = {
        {1.0 / 60, 60, 1.0f / 60},   // steady
        {1.0 / 144, 60, 1.0f / 144}, // a fast screen
        {0.05, 60, 0.05f},           // a slow frame is still play
        {2.0, 60, 1.0f / 60},        // a dragged window: one ordinary frame
        {2.0, 30, 1.0f / 30},
        {2.0, 0, 1.0f / 60},         // no target: the usual 60
        {-0.01, 60, 0},              // the clock went backwards
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(platform::GameFrameTime(c.measured, c.rate), c.given) << c.measured;
}

TEST(WindowClock, TheLoopWaitsOutTheRestOfATargetFrame) {
    // A 60 Hz frame lasts about 16.67 ms, so after 5 ms of work some 11.67 ms are left. After 20
    // ms the remainder would be negative, and the answer is held at 0.
    EXPECT_NEAR(platform::FrameWaitSeconds(0.005, 60), 1.0 / 60 - 0.005, 1e-12);
    EXPECT_EQ(platform::FrameWaitSeconds(0.02, 60), 0) << "late already";
    EXPECT_EQ(platform::FrameWaitSeconds(0.001, 0), 0) << "no cap";
}

}  // namespace
