#pragma once
// A song: the music as a small file of patterns rather than a recording. Instruments are clips
// (one note each, recorded at a root pitch), patterns are rows of steps on a beat grid, and the
// sequencer (sequencer.h) plays a pattern in a loop by starting the clips at their steps, each
// at the pitch its note asks of the clip. The file:
//
//   { "tempo": 104, "stepsPerBeat": 4, "volume": 0.5,
//     "duck": { "from": -24, "full": -14, "under": 0.3, "release": 0.6 },
//     "instruments": { "bass": { "clip": "music-bass", "root": "C3" }, ... },
//     "patterns": { "menu": { "tracks": [ { "instrument": "bass", "volume": 0.8,
//                                           "steps": "C3 . . . G2 . . . | A2 . . . F2 . . ." } ] } } }
//
// A step is a note name (C4, F#3, Bb2), "x" for the instrument's root (a drum), or "." for
// nothing; "|" marks a bar for the reader and counts as no step. A pattern lasts as long as its
// longest track; a shorter track repeats, so its length must divide the pattern's.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How the music gives way to the effects: the louder the effects sounding, the lower it goes.
// The effects' level is the power sum of those sounding, each the mean level of its clip's loud
// part (its 10 ms windows within 20 dB of the loudest) at the volume it plays at.
struct MusicDuck {
    float from = -24;     // [Units: dBFS] effects' level at which the music starts to give way
    float full = -14;     // [Units: dBFS] level at which it is all the way down
    float under = 0.3f;   // [Limits: 0..1] the music's gain all the way down
    float release = 0.6f; // [Units: s] from all the way down back to full, once the effects end
};

struct SongInstrument {
    std::string name;
    std::string clip;  // the clip's name in the sounds folder
    int root = 60;     // MIDI note the clip sounds at when played as recorded
};

struct SongNote {
    int step = 0;        // within the pattern
    int instrument = 0;  // index into Song::instruments
    float pitch = 1;     // playback rate of the clip
    float volume = 1;    // [Limits: 0..1]
};

struct SongPattern {
    std::string name;
    int steps = 0;
    std::vector<SongNote> notes;  // by step, then in the order of the file's tracks
};

struct Song {
    float tempo = 100;  // [Units: beats per minute]
    int stepsPerBeat = 4;
    float volume = 0.5f;  // [Limits: 0..1] the music's gain with nothing to give way to
    MusicDuck duck;
    std::vector<SongInstrument> instruments;
    std::vector<SongPattern> patterns;

    double stepSeconds() const { return 60.0 / tempo / stepsPerBeat; }
    // Null for a name the song does not have.
    const SongPattern* Find(std::string_view pattern) const;
};

// False with a message naming `where` and the place in it (pattern, track, step) that is wrong.
bool ParseSong(std::string_view text, std::string_view where, Song& song, std::string& error);

// The MIDI number of a note name such as "C4" (60), "F#3", "Bb2"; false for anything else.
bool ParseNoteName(std::string_view name, int& note);

}  // namespace platform
