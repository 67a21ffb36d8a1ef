#pragma once
// How many drawing-buffer pixels the page gives each CSS pixel of its canvas. A phone's 3x
// density would fill three times the pixels of 1.7x for a difference few can see, so the scale
// starts at the device's ratio capped at 2, and adapts to what the device keeps up with: it
// steps down when frames miss their time, and back up when frames are on time with the engine
// using well under the frame's budget. Each change resizes the drawing buffer, which shows, so
// changes come one level at a time, never sooner than a hold time after the last, and a rise
// that had to be taken back soon after makes the next rise wait twice as long (no pumping
// between two levels). Pure logic over measured times, so a table of frame streams checks it.
#include <vector>

namespace platform {

inline constexpr double kMaxRenderScale = 2.0;

struct RenderScaleSettings {
    double targetFrameMs = 1000.0 / 60.0;
    // A frame interval over this many target intervals missed its time (a dropped frame).
    double missFactor = 1.4;
    // A frame interval this long is a stall (a hidden page, a breakpoint), not the device's pace.
    double stallMs = 250.0;
    // Misses are counted over windows of this length; a window with this share missed lowers the scale.
    double windowMs = 1000.0;
    double dropMissShare = 0.25;
    // Frames on time, with the engine's work under this share of the target, are room to rise.
    double roomWorkShare = 0.5;
    // How long there must be room before rising, at first; doubled by each rise that was taken back.
    double calmMsToRaise = 3000.0;
    double maxCalmMsToRaise = 48000.0;
    // A drop this soon after a rise takes the rise back.
    double takenBackWithinMs = 6000.0;
    // No change sooner than this after the last.
    double holdMs = 1000.0;
};

class AdaptiveRenderScale {
public:
    explicit AdaptiveRenderScale(double devicePixelRatio, RenderScaleSettings settings = {});

    // The scale now, in drawing-buffer pixels per CSS pixel.
    double scale() const { return levels_[level_]; }
    double highest() const { return levels_.front(); }
    double lowest() const { return levels_.back(); }

    // One frame: the interval since the previous one and the engine's work inside it. True when
    // the scale changed.
    bool OnFrame(double intervalMs, double workMs);

    // A new device ratio (the page moved to another screen): back to the top for that ratio.
    void SetDevicePixelRatio(double devicePixelRatio);

private:
    bool Change(int step);

    RenderScaleSettings settings_;
    std::vector<double> levels_;
    int level_ = 0;
    double windowMs_ = 0;
    int windowFrames_ = 0;
    int windowMisses_ = 0;
    double calmMs_ = 0;
    double sinceChangeMs_ = 0;
    double calmNeededMs_ = 0;
    bool lastChangeWasRise_ = false;
};

}  // namespace platform
