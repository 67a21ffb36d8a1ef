// Song files (content/audio/music.json) from bytes: any text either reads as a song whose every
// note lies in its pattern, on an instrument it has, at a pitch a clip can play at, or is
// refused with one short message naming the file; a song that reads plays each pattern's notes
// in time order, each once, over a few loops.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/audio/sequencer.h"
#include "platform/audio/song.h"

namespace {

constexpr std::string_view kFileName = "music.json";
constexpr size_t kMaxErrorLength = 512;
constexpr int kLoops = 3;

void CheckPattern(const platform::Song& song, const platform::SongPattern& pattern) {
    if (pattern.steps < 1) fuzz::Broken("a pattern of " + std::to_string(pattern.steps) + " steps");
    int lastStep = 0;
    for (const platform::SongNote& note : pattern.notes) {
        if (note.step < lastStep || note.step >= pattern.steps) fuzz::Broken("a note out of order or outside its pattern");
        if (note.instrument < 0 || static_cast<size_t>(note.instrument) >= song.instruments.size()) {
            fuzz::Broken("a note on an instrument the song has not");
        }
        if (!(note.pitch >= 0.25f && note.pitch <= 4.0f) || !(note.volume >= 0 && note.volume <= 1)) {
            fuzz::Broken("a note's pitch or volume out of its limits");
        }
        lastStep = note.step;
    }
    platform::Sequencer sequencer;
    const double step = song.stepSeconds();
    sequencer.Start(pattern, step, 1.0);
    size_t heard = 0;
    double last = 1.0;
    // Half a step short of the next loop, clear of rounding.
    sequencer.NotesBefore(1.0 + step * (pattern.steps * kLoops - 0.5), [&](const platform::SongNote&, double at) {
        if (at < last || !std::isfinite(at)) fuzz::Broken("notes out of time order");
        last = at;
        ++heard;
    });
    if (heard != pattern.notes.size() * kLoops) fuzz::Broken("a loop did not hand out each note once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::MuteLogs();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::Song song;
    std::string error;
    if (!platform::ParseSong(text, kFileName, song, error)) {
        if (error.rfind(std::string(kFileName) + ":", 0) != 0) fuzz::Broken("error without the file name: " + error.substr(0, 200));
        if (error.size() > kMaxErrorLength) fuzz::Broken("an error of " + std::to_string(error.size()) + " characters");
        return 0;
    }
    if (!(song.stepSeconds() > 0) || !std::isfinite(song.stepSeconds())) fuzz::Broken("a step that takes no time");
    for (const platform::SongPattern& pattern : song.patterns) CheckPattern(song, pattern);
    return 0;
}
