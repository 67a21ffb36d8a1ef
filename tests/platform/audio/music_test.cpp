// The music: song files (and what is wrong with a broken one), the sequencer's timing and
// looping, the mixer's sample-exact starts, the music on the recording backend (scheduled ahead
// of its clock, switched on the beat, faded, behind the sound switch and the other gates, kept
// out of the counted effects), its ducking under effects, and OpenAL's music stream on OpenAL
// Soft's null output.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/music.h"
#include "platform/audio/music_mixer.h"
#include "platform/audio/openal_audio.h"
#include "platform/audio/recording_audio.h"
#include "platform/audio/sequencer.h"
#include "platform/audio/song.h"
#include "platform/device/device.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// 120 beats a minute at 2 steps a beat: a step is exactly a quarter of a second.
constexpr double kStep = 0.25;

// The duck text goes in as it stands right after the comma that follows "volume", so it is either
// empty or a whole member ending in its own comma. The patterns text lands between braces already
// written here, so callers pass the members alone, and an empty string gives an empty "patterns"
// object.
std::string SongText(const std::string& patterns, const std::string& duck = "") {
    return R"({"tempo": 120, "stepsPerBeat": 2, "volume": 0.5,)" + duck +
           R"("instruments": {"bass": {"clip": "bass", "root": "C3"}, "drum": {"clip": "drum", "root": "C2"}},
              "patterns": {)" + patterns + "}}";
}

// The bars in the steps only group them for the reader: the bass of "a" has eight steps, not nine.
// At a quarter of a second a step, "a" lasts two seconds and "b" one. The timing tests below count
// on these lengths.
const std::string kTwoPatterns =
    R"("a": {"tracks": [{"instrument": "bass", "volume": 0.8, "steps": "C3 . G3 . | C4 . . ."},
                        {"instrument": "drum", "steps": "x ."}]},
       "b": {"tracks": [{"instrument": "bass", "steps": "F3 . . ."}]})";

// EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand in
// a function that returns one. After a failure the caller goes on with whatever the parser left in
// the song.
Song Parsed(const std::string& text) {
    Song song;
    std::string error;
    EXPECT_TRUE(ParseSong(text, "music.json", song, error)) << error;
    return song;
}

TEST(Song, ReadsPatternsWithRepeatedTracksPitchesAndVolumes) {
    const Song song = Parsed(SongText(kTwoPatterns));
    EXPECT_DOUBLE_EQ(song.stepSeconds(), kStep);
    // The pointer leads into the song, so it is good only while the song lives.
    const SongPattern* a = song.Find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->steps, 8);
    // The list below is in the order the notes must come: by step, and within a step by track, the
    // bass before the drum.
    struct Expected {
        int step;
        const char* instrument;
        float pitch;
    };
    // The drum's two steps repeat over the bass's eight; G3 is 7 semitones over the root, C4 12.
    const Expected expected[] = {{0, "bass", 1}, {0, "drum", 1}, {2, "bass", std::pow(2.0f, 7 / 12.0f)}, {2, "drum", 1},
                                 {4, "bass", 2}, {4, "drum", 1}, {6, "drum", 1}};
    // An ASSERT, because the loop reads the expected list by the index of a note and would run
    // past its end if there were more notes. Three from the bass and four from the drum make
    // seven.
    ASSERT_EQ(a->notes.size(), std::size(expected));
    for (size_t i = 0; i < a->notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a->notes[i].step, expected[i].step);
        // A note holds its instrument as an index into the song's list, not as a name.
        EXPECT_EQ(song.instruments[static_cast<size_t>(a->notes[i].instrument)].name, expected[i].instrument);
        EXPECT_FLOAT_EQ(a->notes[i].pitch, expected[i].pitch);
        // The std::string makes this a comparison of text; two plain literals would compare as
        // addresses. A note carries its track's volume, 0.8 for the bass and 1 for the drum, which
        // gives none. The song's own 0.5 is not multiplied in here, it shows up in the music gain
        // instead.
        EXPECT_FLOAT_EQ(a->notes[i].volume, expected[i].instrument == std::string("bass") ? 0.8f : 1.0f);
    }
    EXPECT_EQ(song.Find("c"), nullptr);
}

TEST(Song, ABrokenSongSaysWhereAndWhat) {
    // The message is a fragment, searched for anywhere in the error.
    struct Case {
        std::string text;
        const char* message;
    };
    // One track with one row of steps. The default instrument's root is C3, so the case with C6
    // asks for 36 semitones over it, past the 24 of two octaves. Tracks and steps are counted from
    // 1 in the messages, which makes H3 after C3 step 2.
    const auto pattern = [](const std::string& steps, const std::string& instrument = "bass") {
        return SongText(R"("a": {"tracks": [{"instrument": ")" + instrument + R"(", "steps": ")" + steps + R"("}]})");
    };
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {"{\"tempo\": ", "not a JSON object"},
        {pattern("C3 H3"), "pattern a, track 1: step 2 \"H3\" is not a note"},
        {pattern("C3", "piano"), "no instrument \"piano\""},
        {pattern("C6"), "more than two octaves"},
        {pattern(""), "from 1 to 1024 steps"},
        {SongText(R"("a": {"tracks": [{"instrument": "bass", "steps": "C3 . ."}, {"instrument": "drum", "steps": "x ."}]})"),
         "track 2: 2 steps do not divide the pattern's 3"},
        {SongText(R"("a": {"tracks": []})"), "pattern a: must be an object with a non-empty \"tracks\" list"},
        {SongText(""), "\"patterns\" must be an object"},
        {R"({"tempo": 0, "instruments": {}, "patterns": {}})", "\"tempo\" must be a number from 30 to 300"},
        {R"({"stepsPerBeat": 2.5})", "\"stepsPerBeat\" must be a whole number"},
        {SongText(kTwoPatterns, R"("duck": {"from": -10, "full": -20},)"), "\"full\" (-20) must be above \"from\" (-10)"},
        {R"({"instruments": {"bass": {"clip": "bass", "root": "low"}}, "patterns": {}})", "root \"low\" is not a note name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new song and a new error each round, so that no message from an earlier case can
        // satisfy a later one.
        Song song;
        std::string error;
        EXPECT_FALSE(ParseSong(c.text, "content/audio/music.json", song, error));
        EXPECT_THAT(error, HasSubstr("content/audio/music.json"));
        EXPECT_THAT(error, HasSubstr(c.message));
    }
}

TEST(Song, NoteNames) {
    // Twelve numbers to an octave, with C4 at 60: A4 is nine semitones higher at 69, F#3 is 48 + 6
    // = 54, and Bb2 is 36 + 10 = 46. C0 is therefore 12, not 0.
    const std::pair<const char*, int> good[] = {{"C4", 60}, {"A4", 69}, {"F#3", 54}, {"Bb2", 46}, {"c4", 60}, {"C0", 12}};
    for (const auto& [name, number] : good) {
        int note = 0;
        EXPECT_TRUE(ParseNoteName(name, note)) << name;
        EXPECT_EQ(note, number) << name;
    }
    // Besides letters that are no note, these leave out the octave, with and without a sharp, or
    // give one that is too high or two digits long.
    for (const char* bad : {"H4", "C", "C#", "C9", "C44", "", "x"}) {
        int note = 0;
        EXPECT_FALSE(ParseNoteName(bad, note)) << bad;
    }
}

struct Heard {
    int step;  // the note's step in its pattern
    double at;
};

// The notes the sequencer hands out before each of `untils`, in order.
std::vector<Heard> Sequence(Sequencer& sequencer, std::initializer_list<double> untils) {
    std::vector<Heard> heard;
    for (double until : untils) {
        // The sequencer remembers how far it has got between these calls, so each one adds only
        // the notes that have come due since the last.
        sequencer.NotesBefore(until, [&](const SongNote& note, double at) { heard.push_back({note.step, at}); });
    }
    return heard;
}

TEST(Sequencer, HandsOutEachNoteOnceOnTheGridLoopingWithoutAGap) {
    const Song song = Parsed(SongText(kTwoPatterns));
    const SongPattern& b = *song.Find("b");  // one note at step 0 of 4: once a second
    Sequencer sequencer;
    sequencer.Start(b, kStep, 10.0);
    // Asked in uneven pieces, and once at a note's very time (which is not before it).
    const std::vector<Heard> heard = Sequence(sequencer, {9.0, 10.0001, 10.3, 12.0, 12.0, 13.99});
    // 9.0 gives nothing, 10.0001 the note at 10, 10.3 nothing, the first 12.0 only the note at 11,
    // the second nothing, and 13.99 those at 12 and 13. A note given twice or dropped between two
    // pieces would change the count.
    ASSERT_EQ(heard.size(), 4u);
    for (size_t i = 0; i < heard.size(); ++i) EXPECT_DOUBLE_EQ(heard[i].at, 10.0 + static_cast<double>(i)) << i;

    // A thousand loops on, still on the grid to the last bit a double keeps.
    sequencer.Start(b, kStep, 0.0);
    // Only the last time is kept: before 1000.5 the pattern has come round at every whole second
    // from 0 to 1000.
    double last = 0;
    sequencer.NotesBefore(1000.5, [&](const SongNote&, double at) { last = at; });
    EXPECT_DOUBLE_EQ(last, 1000.0);
}

TEST(Sequencer, NextBoundaryIsTheNextWholeBeatFromTheStart) {
    const Song song = Parsed(SongText(kTwoPatterns));
    Sequencer sequencer;
    EXPECT_DOUBLE_EQ(sequencer.NextBoundary(3.3, 2), 3.3) << "nothing playing: at once";
    sequencer.Start(*song.Find("a"), kStep, 1.0);
    // Two steps a beat make a beat half a second, so from a start at 1.0 the beats fall at 1.0,
    // 1.5, 2.0 and so on. The first one at or after 1.6 is 2.0, and a time already on a beat comes
    // back unchanged, as the next line checks.
    EXPECT_DOUBLE_EQ(sequencer.NextBoundary(1.6, 2), 2.0);
    EXPECT_DOUBLE_EQ(sequencer.NextBoundary(2.0, 2), 2.0);
    EXPECT_DOUBLE_EQ(sequencer.NextBoundary(0.2, 2), 1.0) << "not before the start";
}

// Every sample has the same value, so at full volume a lone voice gives exactly that value
// wherever it has got to and at whatever pitch. The rate is the one the mixers below run at, which
// makes pitch 1 one clip sample for each sample out.
SoundClip Ramp(const std::string& name, int length, int16_t value = 1000) {
    return {name, 22050, std::vector<int16_t>(static_cast<size_t>(length), value)};
}

// Mixes in blocks, the last one cut short to fit, so voices can start inside a block or run over
// the edge of one. The mixer keeps its position from call to call: a second call goes on where the
// first ended.
std::vector<int16_t> Rendered(MusicMixer& mixer, int samples, int block = 100) {
    std::vector<int16_t> out(static_cast<size_t>(samples));
    for (int at = 0; at < samples; at += block) mixer.Render(out.data() + at, std::min(block, samples - at));
    return out;
}

TEST(MusicMixer, StartsVoicesToTheSampleAndSumsThem) {
    MusicMixer mixer(22050);
    mixer.Load(0, Ramp("a", 50));
    mixer.Schedule(0, 1, 1, 130);   // across the second block's start
    // Half the volume gives 1000 * 0.5 = 500, and at pitch 2 the 50 samples are used up in 25,
    // from 10 to 34.
    mixer.Schedule(0, 0.5f, 2, 10);  // twice as fast: half as long
    const std::vector<int16_t> out = Rendered(mixer, 300);
    // The end is not included, and the ranges asked for below stop just short of a clip's last
    // sample.
    const auto nonZero = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (out[static_cast<size_t>(i)] == 0) return false;
        }
        return true;
    };
    EXPECT_EQ(out[9], 0);
    EXPECT_TRUE(nonZero(10, 34)) << "the fast voice sounds from sample 10 for 25 samples";
    EXPECT_EQ(out[10], 500);
    EXPECT_EQ(out[36], 0);
    EXPECT_EQ(out[129], 0);
    EXPECT_TRUE(nonZero(130, 179));
    EXPECT_EQ(out[130], 1000);
    // Started at 130, the 50 samples end with 179, so 180 is the first silent one. The voice
    // begins 30 samples into the second block; one rounded to a block's edge would fail at 129 or
    // at 130.
    EXPECT_EQ(out[180], 0);
    EXPECT_EQ(mixer.position(), 300);
    EXPECT_EQ(mixer.sounding(), 0);

    // Loud voices together are held at full scale, not wrapped round.
    mixer.Load(1, Ramp("loud", 50, 30000));
    // The position is 300 after the render above, so both start with the next sample.
    mixer.Schedule(1, 1, 1, 300);
    mixer.Schedule(1, 1, 1, 300);
    // 30000 twice is 60000, which would wrap round to -5536 in 16 bits.
    EXPECT_EQ(Rendered(mixer, 10)[0], 32767);
}

TEST(MusicMixer, AVoiceScheduledLateStartsAtOnceAndTheFirstStartedGivesWay) {
    MusicMixer mixer(22050);
    mixer.Load(0, Ramp("long", 10000));
    // Moves the position on to 100, so that a start at sample 20 lies behind it.
    Rendered(mixer, 100);
    mixer.Schedule(0, 1, 1, 20);  // already past
    EXPECT_EQ(Rendered(mixer, 1)[0], 1000);
    // With the late voice still playing its 10000 samples, this asks for one voice more than there
    // is room for. The new starts all lie ahead of the position, so the count checked next takes
    // in voices that are waiting as well as those heard.
    for (int i = 0; i < MusicMixer::kVoices; ++i) mixer.Schedule(0, 1, 1, 200 + i);
    EXPECT_EQ(mixer.sounding(), MusicMixer::kVoices) << "the late one gave way to the newest";
    mixer.Clear();
    EXPECT_EQ(mixer.sounding(), 0);
}

// The song above on the recording backend, with an engine for the frames.
class MusicOnRecording : public test::EngineTest {
protected:
    // The order matters: a clean audio state first, then the output, then the clips, and last the
    // song whose instruments name those clips. At 22050 samples a second, 2205 samples last 0.1 s
    // and 4410 last 0.2 s.
    MusicOnRecording() {
        Audio::Reset();
        Device::InstallAudio(&recording);
        Audio::LoadClips({Ramp("bass", 2205), Ramp("drum", 2205), Ramp("loud", 4410, 20000), Ramp("soft", 4410, 60)});
        std::string error;
        EXPECT_TRUE(Music::LoadSongText(SongText(kTwoPatterns, R"("duck": {"from": -40, "full": -20, "under": 0.25, "release": 0.5},)"),
                                        "music.json", error))
            << error;
        Frames(1);
    }
    ~MusicOnRecording() override {
        // A destructor's body runs before the members are destroyed, so the device lets go of the
        // recording backend while it still exists.
        Device::InstallAudio(nullptr);
        Audio::Reset();
    }
    // Frames with the music updated in each, as the game's music component does.
    void Play(int frames) {
        // Inside these tests a bare Play(n) runs n frames; starting a pattern is Music::Play and
        // sounding an effect is Audio::Play.
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            Music::Update(test::kFrame);
        }
    }
    std::vector<std::string> ScheduledNames() const {
        std::vector<std::string> names;
        for (const auto& s : recording.scheduled()) names.push_back(s.name);
        return names;
    }
    RecordingAudio recording;
};

TEST_F(MusicOnRecording, LoopsThePatternOnTheGridAheadOfItsClockAndCountsNoEffect) {
    Music::Play("a");
    Play(2);  // it starts at the horizon, and the next frame's horizon is past it
    ASSERT_FALSE(recording.scheduled().empty());
    // Later times are measured from this first note, since the pattern starts at the horizon and
    // not at zero on the clock.
    const double start = recording.scheduled().front().at;
    Play(60 * 5);  // five seconds: two and a half loops of two seconds
    std::vector<double> bass;
    for (const auto& s : recording.scheduled()) {
        EXPECT_GE(s.at, s.clock) << "scheduled before its time";
        EXPECT_LE(s.at, s.clock + RecordingAudio::kMusicLead);
        if (s.name == "bass") bass.push_back(s.at - start);
    }
    // C3, G3, C4 at steps 0, 2 and 4 of every eight.
    ASSERT_GE(bass.size(), 7u);
    // The pattern comes round every 8 * 0.25 = 2 seconds, so the three notes at 0, 0.5 and 1.0
    // return at 2.0, 2.5 and 3.0, and the third loop opens at 4.0.
    const double expected[] = {0, 0.5, 1.0, 2.0, 2.5, 3.0, 4.0};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(bass[i], expected[i], 1e-9) << i;
    EXPECT_EQ(Music::playing(), "a");
    EXPECT_THAT(recording.names(), IsEmpty()) << "no effect played";
    EXPECT_TRUE(recording.counts().empty()) << "the result line's sounds stay the effects'";
    EXPECT_FLOAT_EQ(recording.musicGain(), 0.5f) << "the song's volume, nothing ducking";
}

TEST_F(MusicOnRecording, AnotherPatternStartsOnTheBeatAndStopFadesOut) {
    Music::Play("a");
    // 37 frames are about 0.62 s, and the beats are half a second apart.
    Play(37);  // the clock between beats
    Music::Play("b");
    Play(40);
    double firstF = -1, lastA = -1;
    for (const auto& s : recording.scheduled()) {
        // F3 is five semitones over the bass's root C3. No note of "a" has that pitch (they have
        // 1, 2 and seven semitones up), so the pitch alone tells which pattern a note belongs to.
        if (s.play.pitch == std::pow(2.0f, 5 / 12.0f)) {
            if (firstF < 0) firstF = s.at;
        } else if (firstF < 0) {
            lastA = s.at;
        }
    }
    ASSERT_GT(firstF, 0);
    // Two steps are one beat, and the first note scheduled is the start of "a", so a whole number
    // here means the change fell on the grid of "a".
    const double beats = (firstF - recording.scheduled().front().at) / (2 * kStep);
    EXPECT_NEAR(beats, std::round(beats), 1e-9) << "b starts on a beat of a";
    EXPECT_LT(lastA, firstF);
    EXPECT_EQ(Music::playing(), "b");

    Music::Stop();
    // Read after Stop() has returned, so the rise checked below has to come from one of the frames
    // that follow, once the fade is over.
    const int stopsBefore = recording.musicStops();
    std::vector<float> gains;
    // The fade has to be finished within these 20 frames, a third of a second.
    for (int i = 0; i < 20; ++i) {
        Play(1);
        gains.push_back(recording.musicGain());
    }
    EXPECT_EQ(Music::playing(), "");
    EXPECT_LT(gains[3], gains[0]) << "fades";
    EXPECT_GT(recording.musicStops(), stopsBefore) << "and stops once faded";
    const size_t scheduled = recording.scheduled().size();
    // Two seconds are a whole loop of "a" and two of "b", long enough for either to have shown
    // itself.
    Play(120);
    EXPECT_EQ(recording.scheduled().size(), scheduled) << "nothing more after the fade";
}

TEST_F(MusicOnRecording, NoMusicWhileAGateIsShutAndSwitchedBackOnItStartsFromTheTop) {
    Music::Play("a");
    Play(30);
    Audio::SetEnabled(false);
    // No frame has run since the switch, so the stop has to come from SetEnabled itself and not
    // from the next update.
    EXPECT_GT(recording.musicStops(), 0) << "switched off, what was mixed stops at once";
    // Empties the record, so that whatever is found later was scheduled after the switch.
    recording.Clear();
    Play(120);
    EXPECT_THAT(ScheduledNames(), IsEmpty()) << "the switch off: no music voice";
    // Nobody calls Music::Play again: the pattern asked for before is remembered while the sound
    // is off.
    Audio::SetEnabled(true);
    Play(2);
    ASSERT_FALSE(recording.scheduled().empty());
    EXPECT_FLOAT_EQ(recording.scheduled().front().play.pitch, 1.0f) << "C3, the top of the pattern";

    Audio::SetFocus(false);
    recording.Clear();
    // Losing the focus also holds the output's clock still, so it is noted here to compare after
    // two seconds of frames.
    const double clock = recording.musicClock();
    Play(120);
    EXPECT_THAT(ScheduledNames(), IsEmpty()) << "without the focus";
    EXPECT_DOUBLE_EQ(recording.musicClock(), clock) << "the output stands still";
    Audio::SetFocus(true);

    // Builds the audio state up again in the constructor's order, this time with the gesture gate
    // shut before the pattern is asked for.
    Audio::Reset();
    Device::InstallAudio(&recording);
    Audio::LoadClips({Ramp("bass", 2205), Ramp("drum", 2205)});
    std::string error;
    ASSERT_TRUE(Music::LoadSongText(SongText(kTwoPatterns), "music.json", error)) << error;
    Audio::RequireGesture();
    Music::Play("a");
    recording.Clear();
    Play(60);
    EXPECT_THAT(ScheduledNames(), IsEmpty()) << "the page before its first tap";
    // The pattern asked for while the gate was shut starts now, without being asked for again.
    Audio::Unlock();
    Play(2);
    EXPECT_FALSE(recording.scheduled().empty());
}

TEST_F(MusicOnRecording, DucksUnderALoudEffectAndComesBackAfterIt) {
    Music::Play("a");
    Play(10);
    EXPECT_FLOAT_EQ(Music::duckGain(), 1.0f);
    Audio::Play("soft");  // about -54 dBFS: under "from"
    Play(1);
    EXPECT_FLOAT_EQ(Music::duckGain(), 1.0f) << "a quiet effect leaves the music be";
    Audio::Play("loud");  // about -4 dBFS for 0.2 s
    Play(1);
    EXPECT_NEAR(Music::duckGain(), 0.25f, 1e-3) << "all the way down at once";
    EXPECT_NEAR(recording.musicGain(), 0.5f * 0.25f, 1e-3);
    // "loud" lasts 0.2 s, or 12 frames, and this makes ten since it began. The six after that
    // reach frame 16, four frames into the release of half a second.
    Play(9);
    EXPECT_NEAR(Music::duckGain(), 0.25f, 1e-3) << "while it sounds";
    Play(6);
    const float rising = Music::duckGain();
    EXPECT_GT(rising, 0.25f);
    EXPECT_LT(rising, 1.0f) << "back over the release, not at once";
    // 40 frames are two thirds of a second, more than the whole release.
    Play(40);
    EXPECT_FLOAT_EQ(Music::duckGain(), 1.0f);
    // About -4 dBFS less 26 dB is -30, halfway between "from" at -40 and "full" at -20, so the
    // gain must settle between 1 and 0.25.
    Audio::Play("loud", {0.05f, 1, false});  // 26 dB down: partway
    Play(1);
    EXPECT_GT(Music::duckGain(), 0.25f);
    EXPECT_LT(Music::duckGain(), 1.0f);
}

TEST_F(MusicOnRecording, AnotherOutputInstalledMeanwhileGetsTheMusicOnItsOwnClock) {
    Music::Play("a");
    Play(120);
    RecordingAudio later;
    Device::InstallAudio(&later);
    Play(2);
    ASSERT_FALSE(later.scheduled().empty()) << "at once, not when its clock reaches the old one's";
    EXPECT_GE(later.scheduled().front().at, later.scheduled().front().clock);
    EXPECT_FLOAT_EQ(later.scheduled().front().play.pitch, 1.0f) << "from the top";
    // Puts the fixture's backend back before "later" goes out of scope, so the device is not left
    // holding an output that is gone.
    Device::InstallAudio(&recording);
}

TEST_F(MusicOnRecording, AnUnknownPatternIsNamedOnceAndIsSilence) {
    test::LogCapture log;
    // Something has to be playing first, so that the silence checked below is the unknown name's
    // doing.
    Music::Play("a");
    Play(10);
    for (int i = 0; i < 3; ++i) Music::Play("chorus");
    Play(30);
    EXPECT_EQ(Music::playing(), "");
    const std::string text = log.Text();
    const size_t first = text.find("no pattern \"chorus\"");
    ASSERT_NE(first, std::string::npos) << text;
    // Looks again from just behind the first find: three requests and 30 frames may leave one line
    // only.
    EXPECT_EQ(text.find("no pattern \"chorus\"", first + 1), std::string::npos) << "named once: " << text;
}

// OpenAL Soft with its null output: the music's queue of blocks on a real source.
TEST(OpenAlMusic, TheQueueIsPlayedAndRefilledAndStoppingGivesItBack) {
    // Has to come before the library is opened, since OpenAL Soft picks its output when it starts
    // up. The 1 overrides a value already set in the environment.
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    std::unique_ptr<OpenAlAudio> audio = OpenAlAudio::Open(error);
    if (!audio) GTEST_SKIP() << "OpenAL does not open its null output: " << error;
    ASSERT_TRUE(audio->Load(0, Ramp("note", 2205), error)) << error;
    // The samples in a full queue divided by the rate: how many seconds ahead the music can be
    // mixed.
    const double lead = static_cast<double>(OpenAlAudio::kMusicBlock * OpenAlAudio::kMusicBlocks) / OpenAlAudio::kMusicRate;
    EXPECT_DOUBLE_EQ(audio->musicHorizon(), lead) << "a whole queue ahead";
    audio->ScheduleMusic(0, {}, 0.0);
    audio->PumpMusic();
    EXPECT_EQ(audio->musicBlocks(), OpenAlAudio::kMusicBlocks);
    EXPECT_DOUBLE_EQ(audio->musicHorizon(), lead) << "nothing played yet, or a little";
    // The library plays the blocks in its own time; wait for the first to come back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The horizon moves past the lead only when a played block has come back. The steady clock
    // keeps the limit at five seconds even if the system's time is set meanwhile, so a stalled
    // output fails the check below and does not hang the test.
    while (audio->musicHorizon() <= lead && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(audio->musicHorizon(), lead) << "a played block is free for the next mix";
    audio->PumpMusic();
    // This counts the blocks mixed since the start, not those waiting in the queue, so it can grow
    // past the queue's size.
    EXPECT_GT(audio->musicBlocks(), OpenAlAudio::kMusicBlocks);
    audio->StopMusic();
    // The time mixed so far. With the queue emptied by the stop, the next mix may reach a full
    // lead beyond it.
    const double mixed = static_cast<double>(audio->musicBlocks() * OpenAlAudio::kMusicBlock) / OpenAlAudio::kMusicRate;
    EXPECT_DOUBLE_EQ(audio->musicHorizon(), mixed + lead) << "after a stop the whole queue is free again";
}

}  // namespace
