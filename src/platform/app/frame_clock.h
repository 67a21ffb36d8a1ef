#pragma once
// The window loop's clock: how long a frame the game is told it was, and how long to wait to
// keep to the target frame rate. Pure functions of the measured times, so a table of
// intervals can check them.

namespace platform {

// The frame time of every run that does not measure its frames (headless, offscreen, a replay
// played past its end). Replays and the golden runs depend on it being this one value. [Units: s]
inline constexpr float kFixedFrameTime = 1.0f / 60.0f;

// A frame longer than this is a stall (a dragged or hidden window, a breakpoint), not play.
inline constexpr double kStallSeconds = 0.25;

// The frame time given to the game for a measured frame interval: as measured, except that a
// stall counts as one frame at the target rate (so the runner does not leap forward) and a
// clock that went backwards counts as no time. [Units: s]
float GameFrameTime(double measuredSeconds, int targetFrameRate);

// How long to wait after a frame that took `elapsedSeconds`, to hold the target rate; 0 for
// no cap (a rate of 0 or less) or a frame already late. [Units: s]
double FrameWaitSeconds(double elapsedSeconds, int targetFrameRate);

}  // namespace platform
