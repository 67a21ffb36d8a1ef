/*
 * Turns a song's JSON text into a Song, checking each value on the way. ParseSong reads the
 * song-wide settings, then the instruments, then the patterns, because tracks name instruments
 * that must already have an index. Each helper returns false with a message that carries the place
 * built up so far, and the first failure ends the parse. The caller's Song is replaced only when
 * everything has passed.
 */
#include "platform/audio/song.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/bounded_read.h"
#include "platform/core/log.h"

namespace platform {
namespace {

using Json = nlohmann::json;

// A value of the file as a message shows it.
std::string Describe(const Json& value) { return ClippedText(value.dump(-1, ' ', false, Json::error_handler_t::replace)); }

// What a clip can be played at (SoundPlay::pitch): two octaves either way.
constexpr int kMaxTranspose = 24;
// Far more than a loop of a few bars needs; a longer one is a mistake in the file.
constexpr int kMaxPatternSteps = 1024;

// The tokens are views into the text, so the text must outlive them. A bar is dropped only when it
// stands alone: "C3|" stays one token and is later refused as a note.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        const size_t start = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        if (at > start && text.substr(start, at - start) != "|") tokens.push_back(text.substr(start, at - start));
    }
    return tokens;
}

bool Number(const Json& object, const char* key, float low, float high, float& out, const std::string& where,
            std::string& error) {
    // A missing key is no error: the output keeps the default it came with. Both bounds are
    // allowed values.
    if (!object.contains(key)) return true;
    const Json& value = object[key];
    if (!value.is_number() || value.get<double>() < low || value.get<double>() > high) {
        error = Concat(where, ": \"", key, "\" must be a number from ", low, " to ", high, ", not ", Describe(value));
        return false;
    }
    out = value.get<float>();
    return true;
}

// Unlike Number, this treats a missing key as an error.
bool Text(const Json& object, const char* key, std::string& out, const std::string& where, std::string& error) {
    if (!object.contains(key) || !object[key].is_string()) {
        error = Concat(where, ": \"", key, "\" must be a string");
        return false;
    }
    out = object[key].get<std::string>();
    return true;
}

bool ParseInstruments(const Json& json, const std::string& where, Song& song, std::string& error) {
    if (!json.is_object() || json.empty()) {
        error = Concat(where, ": \"instruments\" must be an object naming at least one instrument");
        return false;
    }
    // nlohmann's default object iterates in key order, so instrument indices follow the sorted
    // names, not the order in the file.
    for (const auto& [name, value] : json.items()) {
        const std::string here = Concat(where, ": instrument ", ClippedText(name));
        SongInstrument instrument;
        instrument.name = name;
        std::string root;
        if (!value.is_object() || !Text(value, "clip", instrument.clip, here, error) ||
            !Text(value, "root", root, here, error)) {
            // Text leaves its own, more exact message; this one serves a value that is no object,
            // and relies on the error arriving empty.
            if (error.empty()) error = Concat(here, ": must be an object with \"clip\" and \"root\"");
            return false;
        }
        if (!ParseNoteName(root, instrument.root)) {
            error = Concat(here, ": root \"", ClippedText(root), "\" is not a note name (C4, F#3, Bb2)");
            return false;
        }
        song.instruments.push_back(std::move(instrument));
    }
    return true;
}

int InstrumentIndex(const Song& song, std::string_view name) {
    for (size_t i = 0; i < song.instruments.size(); ++i) {
        if (song.instruments[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// A track between the two passes of ParsePattern. Its steps point into the parsed JSON, which
// ParseSong keeps alive until the patterns are done.
struct Track {
    int instrument = 0;
    float volume = 1;
    std::vector<std::string_view> steps;
};

bool ParseTrack(const Json& json, const std::string& here, const Song& song, Track& track, std::string& error) {
    std::string instrument;
    if (!json.is_object() || !Text(json, "instrument", instrument, here, error)) {
        if (error.empty()) error = Concat(here, ": must be an object with \"instrument\" and \"steps\"");
        return false;
    }
    track.instrument = InstrumentIndex(song, instrument);
    if (track.instrument < 0) {
        error = Concat(here, ": no instrument \"", ClippedText(instrument), "\" in \"instruments\"");
        return false;
    }
    if (!Number(json, "volume", 0, 1, track.volume, here, error)) return false;
    if (!json.contains("steps") || !json["steps"].is_string()) {
        error = Concat(here, ": \"steps\" must be a string of steps");
        return false;
    }
    // Taken by reference, not as a copy: views into a temporary string would dangle as soon as
    // this statement ended.
    track.steps = Tokens(json["steps"].get_ref<const std::string&>());
    if (track.steps.empty() || static_cast<int>(track.steps.size()) > kMaxPatternSteps) {
        error = Concat(here, ": \"steps\" must hold from 1 to ", kMaxPatternSteps, " steps, not ", track.steps.size());
        return false;
    }
    return true;
}

// The track's notes, repeated to fill the pattern.
bool AddNotes(const Track& track, const std::string& here, const Song& song, SongPattern& pattern, std::string& error) {
    const int length = static_cast<int>(track.steps.size());
    // In a pattern of 16 steps a track of 4 or 8 repeats evenly; one of 6 is refused, as 4 steps
    // would be left over.
    if (pattern.steps % length != 0) {
        error = Concat(here, ": ", length, " steps do not divide the pattern's ", pattern.steps);
        return false;
    }
    const int root = song.instruments[static_cast<size_t>(track.instrument)].root;
    for (int i = 0; i < length; ++i) {
        const std::string_view step = track.steps[static_cast<size_t>(i)];
        // A rest adds no note but still counts towards the length.
        if (step == ".") continue;
        int note = root;
        // "x" skips the parse and keeps the root, which gives a pitch of exactly 1.
        if (step != "x" && !ParseNoteName(step, note)) {
            error = Concat(here, ": step ", i + 1, " \"", ClippedText(step), "\" is not a note, \"x\" or \".\"");
            return false;
        }
        if (std::abs(note - root) > kMaxTranspose) {
            error = Concat(here, ": step ", i + 1, " \"", step, "\" is more than two octaves from the instrument's root");
            return false;
        }
        // Twelve semitones double the rate. With root C3 (48), a step of G2 (43) is 5 below and
        // plays at 2^(-5/12), about 0.75.
        const float pitch = std::pow(2.0f, static_cast<float>(note - root) / 12.0f);
        // One note for each repeat: step index 1 of a 4-step track in a 16-step pattern lands on
        // 1, 5, 9 and 13.
        for (int at = i; at < pattern.steps; at += length) pattern.notes.push_back({at, track.instrument, pitch, track.volume});
    }
    return true;
}

bool ParsePattern(const std::string& name, const Json& json, const std::string& where, Song& song, std::string& error) {
    const std::string here = Concat(where, ": pattern ", ClippedText(name));
    if (!json.is_object() || !json.contains("tracks") || !json["tracks"].is_array() || json["tracks"].empty()) {
        error = Concat(here, ": must be an object with a non-empty \"tracks\" list");
        return false;
    }
    // Two passes, since a track can be repeated only once the longest one, which sets the
    // pattern's length, is known.
    std::vector<Track> tracks;
    SongPattern pattern;
    pattern.name = name;
    for (size_t i = 0; i < json["tracks"].size(); ++i) {
        Track track;
        if (!ParseTrack(json["tracks"][i], Concat(here, ", track ", i + 1), song, track, error)) return false;
        pattern.steps = std::max(pattern.steps, static_cast<int>(track.steps.size()));
        tracks.push_back(std::move(track));
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (!AddNotes(tracks[i], Concat(here, ", track ", i + 1), song, pattern, error)) return false;
    }
    // Notes were added track by track, but Sequencer::NotesBefore stops at the first note that is
    // too late, so they must be in step order. The stable sort keeps notes on the same step in
    // track order.
    std::stable_sort(pattern.notes.begin(), pattern.notes.end(),
                     [](const SongNote& a, const SongNote& b) { return a.step < b.step; });
    song.patterns.push_back(std::move(pattern));
    return true;
}

bool ParseDuck(const Json& json, const std::string& where, MusicDuck& duck, std::string& error) {
    const std::string here = Concat(where, ": duck");
    if (!json.is_object()) {
        error = Concat(here, ": must be an object");
        return false;
    }
    if (!Number(json, "from", -90, 0, duck.from, here, error) || !Number(json, "full", -90, 0, duck.full, here, error) ||
        !Number(json, "under", 0, 1, duck.under, here, error) || !Number(json, "release", 0, 10, duck.release, here, error)) {
        return false;
    }
    // Compares the values after defaults are filled in: a file giving only "from": -10 is refused,
    // because "full" is still -14.
    if (duck.full <= duck.from) {
        error = Concat(here, ": \"full\" (", duck.full, ") must be above \"from\" (", duck.from, ")");
        return false;
    }
    return true;
}

}  // namespace

// The pointer goes into the patterns vector, so it holds only while that vector is neither changed
// nor destroyed.
const SongPattern* Song::Find(std::string_view pattern) const {
    for (const SongPattern& p : patterns) {
        if (p.name == pattern) return &p;
    }
    return nullptr;
}

// Takes a letter in either case, an optional # or b, and one octave digit from 0 to 8. The note is
// written only on success.
bool ParseNoteName(std::string_view name, int& note) {
    static constexpr int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name.size() > 4) return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return false;
    int value = kOffsets[letter - 'A'];
    size_t at = 1;
    // The accidental may cross the octave: B#4 gives 72, the same as C5.
    if (name[at] == '#' || name[at] == 'b') value += name[at++] == '#' ? 1 : -1;
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return false;
    // Octave -1 starts at 0, hence the added 1: F#3 is 5 + 1 + 12 * 4 = 54.
    note = value + 12 * (name[at] - '0' + 1);
    return true;
}

bool ParseSong(std::string_view text, std::string_view whereText, Song& song, std::string& error) {
    const std::string where(whereText);
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check turns into a message.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = Concat(where, ": not a JSON object");
        return false;
    }
    Song parsed;
    if (!Number(json, "tempo", 30, 300, parsed.tempo, where, error) || !Number(json, "volume", 0, 1, parsed.volume, where, error)) {
        return false;
    }
    if (json.contains("stepsPerBeat")) {
        const Json& steps = json["stepsPerBeat"];
        // Compared as a double before the conversion to int, so a huge whole number is refused
        // rather than wrapped into range.
        if (!steps.is_number_integer() || steps.get<double>() < 1 || steps.get<double>() > 8) {
            error = Concat(where, ": \"stepsPerBeat\" must be a whole number from 1 to 8, not ", Describe(steps));
            return false;
        }
        parsed.stepsPerBeat = steps.get<int>();
    }
    if (json.contains("duck") && !ParseDuck(json["duck"], where, parsed.duck, error)) return false;
    // A missing key is passed on as a null value, so it gets the same message as one of the wrong
    // type.
    if (!ParseInstruments(json.contains("instruments") ? json["instruments"] : Json(), where, parsed, error)) return false;
    if (!json.contains("patterns") || !json["patterns"].is_object() || json["patterns"].empty()) {
        error = Concat(where, ": \"patterns\" must be an object naming at least one pattern");
        return false;
    }
    for (const auto& [name, value] : json["patterns"].items()) {
        if (!ParsePattern(name, value, where, parsed, error)) return false;
    }
    song = std::move(parsed);
    return true;
}

}  // namespace platform
