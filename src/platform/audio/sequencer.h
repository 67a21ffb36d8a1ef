#pragma once
// Plays a song's pattern on a clock: hands out each note with the time it must start at, once,
// in time order, looping the pattern without a gap. Times come from whole step counts, so a loop
// a thousand times over is still on the grid. It knows no clock of its own: the music asks it
// for the notes before a time and schedules them on the output's clock (music.h).
#include <cstdint>

#include "platform/audio/song.h"

namespace platform {

class Sequencer {
public:
    // The pattern's first step at `at` [Units: s]; the pattern must outlive the playing.
    void Start(const SongPattern& pattern, double stepSeconds, double at);
    void Stop() { pattern_ = nullptr; }
    bool playing() const { return pattern_ != nullptr; }
    const SongPattern* pattern() const { return pattern_; }

    // Every note starting before `until` that was not handed out yet, as emit(note, time).
    template <class Emit>
    void NotesBefore(double until, Emit&& emit) {
        if (!pattern_ || pattern_->notes.empty()) return;
        for (;;) {
            if (next_ == pattern_->notes.size()) {
                next_ = 0;
                ++loop_;
            }
            const SongNote& note = pattern_->notes[next_];
            const double at = TimeOfStep(loop_ * pattern_->steps + note.step);
            if (at >= until) return;
            emit(note, at);
            ++next_;
        }
    }

    // The time of the first step boundary at or after `time` whose step is a multiple of
    // `every` steps from the start; `time` itself when nothing is playing.
    double NextBoundary(double time, int every) const;

private:
    double TimeOfStep(int64_t step) const { return start_ + static_cast<double>(step) * stepSeconds_; }

    const SongPattern* pattern_ = nullptr;
    double stepSeconds_ = 0;
    double start_ = 0;
    int64_t loop_ = 0;
    size_t next_ = 0;  // the next note within the loop
};

}  // namespace platform
