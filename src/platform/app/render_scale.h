#pragma once
// How many drawing-buffer pixels the page gives each CSS pixel of its canvas. A phone's 3x
// density would fill three times the pixels of 1.7x for a difference few can see, so the scale
// goes no higher than the device's ratio capped at 2. It starts at one drawing-buffer pixel a
// CSS pixel and adapts to what the device keeps up with: it steps up when frames are on time
// with the engine using well under the frame's budget, and down when frames miss their time. Each change resizes the drawing buffer, which shows, so
// changes come one level at a time, never sooner than a hold time after the last, and a rise
// that had to be taken back soon after makes the next rise wait twice as long (no pumping
// between two levels). Pure logic over measured times, so a table of frame streams checks it.
#include <vector>

namespace platform {

inline constexpr double kMaxRenderScale = 2.0;

struct RenderScaleSettings {
    // Where it starts: at most this scale (or the lowest level), rising as frames show room. The
    // first seconds of a page (its start, its first uploads) say little of the device's pace,
    // and a slow device then never spends them on more pixels than the page's own.
    double startScale = 1.0;
    double targetFrameMs = 1000.0 / 60.0;
    // A frame interval over this many target intervals missed its time (a dropped frame).
    double missFactor = 1.4;
    // A frame interval this long is a stall (a hidden page, a breakpoint), not the device's pace.
    double stallMs = 250.0;
    // Misses are counted over windows of this length; a window with this share missed lowers the scale.
    double windowMs = 1000.0;
    double dropMissShare = 0.25;
    // A frame on time with the engine's work under this share of the target has room; a window
    // with at least roomFrameShare of its frames so and at most calmMissShare missed is calm.
    double roomWorkShare = 0.6;
    double roomFrameShare = 0.8;
    double calmMissShare = 0.05;
    // How long (in calm windows in a row) before rising, at first; doubled by each rise that was
    // taken back.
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

    // The game's frame rate target, which frames are judged against (0 or less: 60).
    void SetTargetFrameRate(int rate) { settings_.targetFrameMs = 1000.0 / (rate > 0 ? rate : 60); }

    // A new device ratio (the page moved to another screen): back to the start for that ratio.
    void SetDevicePixelRatio(double devicePixelRatio);

private:
    bool Change(int step);
    int StartLevel() const;

    RenderScaleSettings settings_;
    std::vector<double> levels_;
    int level_ = 0;
    double windowMs_ = 0;
    int windowFrames_ = 0;
    int windowMisses_ = 0;
    int windowRoomy_ = 0;
    double calmMs_ = 0;
    double sinceChangeMs_ = 0;
    double calmNeededMs_ = 0;
    bool lastChangeWasRise_ = false;
};

}  // namespace platform
