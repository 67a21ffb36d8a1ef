// The sound module: reading WAV files (and saying what is wrong with a broken one), the gates
// that keep sound back (switch, the page's first gesture, focus), one start of a clip a frame,
// and OpenAL's voices (on OpenAL Soft's null output, which mixes without a sound card).
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/openal_audio.h"
#include "platform/audio/recording_audio.h"
#include "platform/audio/wav.h"
#include "platform/device/device.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// WAV numbers are little-endian, lowest byte first: 22050 is 0x5622 and comes out as 22 56 00 00.
std::string U32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string U16(uint16_t v) { return {char(v), char(v >> 8)}; }

// RIFF chunks start on even offsets, so an odd body gets a zero byte after it that the size does
// not count. "abc" is stored with size 3 but takes 12 bytes along with its 8-byte header.
std::string Chunk(const std::string& id, const std::string& body) {
    return id + U32(static_cast<uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// Derives the block size and byte rate from the other values: 16-bit stereo at 22050 Hz gives 2 *
// 16 / 8 = 4 bytes a block and 88200 bytes a second. The arguments are not checked, which lets the
// tests build formats the parser must refuse.
std::string Fmt(uint16_t encoding, uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return Chunk("fmt ", U16(encoding) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits));
}

// The size counts what follows it, so the 4 bytes of "WAVE" are added to the chunks.
std::string Riff(const std::string& chunks) { return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks; }

// The cast keeps the bit pattern of negative samples: -1000 becomes 0xFC18, stored as 18 FC.
std::string Pcm16(std::initializer_list<int16_t> samples) {
    std::string out;
    for (int16_t s : samples) out += U16(static_cast<uint16_t>(s));
    return out;
}

TEST(Wav, DecodesPcmAndMuLawMonoAndMixesStereoDown) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int16_t> samples;
    };
    // The stereo case gives one sample for each left and right pair: (1000 + 3000) / 2 = 2000 and
    // (-200 + 200) / 2 = 0. The mu-law bytes are passed with their length because the last one is
    // zero and would otherwise end the string.
    const Case cases[] = {
        {"16-bit mono", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", Pcm16({0, 1000, -1000, 32767}))), {0, 1000, -1000, 32767}},
        {"16-bit stereo, averaged", Riff(Fmt(1, 2, 22050, 16) + Chunk("data", Pcm16({1000, 3000, -200, 200}))), {2000, 0}},
        // G.711: 0xFF and 0x7F are the two zeros, 0x80 the loudest positive, 0x00 the loudest negative.
        {"mu-law", Riff(Fmt(7, 1, 22050, 8) + Chunk("fact", U32(4)) + Chunk("data", std::string("\xFF\x7F\x80\x00", 4))), {0, 0, 32124, -32124}},
        {"an odd chunk before the samples is skipped with its padding",
         Riff(Fmt(1, 1, 8000, 16) + Chunk("LIST", "abc") + Chunk("data", Pcm16({7}))), {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundClip clip;
        std::string error;
        ASSERT_TRUE(ParseWav(c.bytes, "t.wav", clip, error)) << error;
        EXPECT_EQ(clip.samples, c.samples);
    }
}

TEST(Wav, ABrokenFileSaysWhatIsWrongWithIt) {
    struct Case {
        std::string bytes;
        const char* message;
    };
    // Well-formed samples shared by the cases, so that where they follow a bad format, the format
    // alone is at fault.
    const std::string data = Chunk("data", Pcm16({1, 2}));
    const Case cases[] = {
        {"", "not a WAV file"},
        {"RIFF\x04\0\0\0AVI ", "not a WAV file"},
        {Riff(data), "samples before its format"},
        {Riff(Fmt(1, 1, 22050, 16)), "no data chunk"},
        {Riff(Chunk("LIST", "x")), "no format chunk"},
        {Riff(Fmt(1, 1, 22050, 8) + data), "8-bit PCM"},
        {Riff(Fmt(1, 1, 22050, 24) + data), "24-bit PCM"},
        {Riff(Fmt(3, 1, 22050, 32) + data), "format code 3"},
        {Riff(Fmt(1, 6, 22050, 16) + data), "6 channels"},
        {Riff(Fmt(1, 1, 1000, 16) + data), "sample rate of 1000"},
        {Riff(Fmt(1, 1, 22050, 16) + "data" + U32(1000) + "ab"), "runs past the end"},
        {Riff(Fmt(1, 1, 22050, 16) + Chunk("data", "")), "no samples"},
    };
    for (const Case& c : cases) {
        SoundClip clip;
        std::string error;
        EXPECT_FALSE(ParseWav(c.bytes, "content/audio/x.wav", clip, error)) << c.message;
        EXPECT_THAT(error, HasSubstr("content/audio/x.wav")) << "names the file";
        EXPECT_THAT(error, HasSubstr(c.message));
    }
}

// 2205 samples at 22050 Hz are a tenth of a second of constant sound.
SoundClip Clip(const std::string& name) { return {name, 22050, std::vector<int16_t>(2205, 100)}; }

// Audio and Device keep their state in statics, so it outlives a test. The constructor clears what
// came before and the destructor clears what this test leaves, including a gate still shut when an
// assertion ended it early.
class AudioGates : public test::EngineTest {
protected:
    AudioGates() {
        Audio::Reset();
        Device::InstallAudio(&recording);
        Audio::LoadClips({Clip("tap"), Clip("diamond")});
        Frames(1);
    }
    ~AudioGates() override {
        // Uninstalled here because Device was given a plain pointer to recording, which is
        // destroyed right after this body.
        Device::InstallAudio(nullptr);
        Audio::Reset();
    }
    RecordingAudio recording;
};

TEST_F(AudioGates, NothingPlaysWhileAnyGateIsShutAndARefusedPlayIsDropped) {
    struct Case {
        const char* what;
        void (*shut)();
        void (*open)();
    };
    const Case cases[] = {
        {"the switch off", [] { Audio::SetEnabled(false); }, [] { Audio::SetEnabled(true); }},
        {"the page before its first gesture", [] { Audio::RequireGesture(); }, [] { Audio::Unlock(); }},
        {"no focus", [] { Audio::SetFocus(false); }, [] { Audio::SetFocus(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recording.Clear();
        c.shut();
        // The refusal shows in two ways: no voice is returned now, and the recording is still
        // empty once the gate has opened and a frame has passed. A queued play would appear in
        // that frame.
        EXPECT_EQ(Audio::Play("tap"), kNoVoice);
        c.open();
        Frames(1);
        EXPECT_THAT(recording.names(), IsEmpty()) << "the refused play does not come out later";
        EXPECT_NE(Audio::Play("tap"), kNoVoice);
        EXPECT_THAT(recording.names(), ElementsAre("tap"));
        // Starts a new frame before the next case. Without it, that case's accepted "tap" could
        // fall in the same frame as this one and be refused as a repeat.
        Frames(1);
    }
}

TEST_F(AudioGates, FocusSuspendsTheOutputAndABackendInstalledMeanwhileStartsSuspended) {
    Audio::SetFocus(false);
    EXPECT_TRUE(recording.suspended());
    RecordingAudio later;
    // The new backend has seen neither the loss of focus nor the loading of the clips, so
    // installing it has to hand over both.
    Device::InstallAudio(&later);
    EXPECT_TRUE(later.suspended());
    EXPECT_EQ(Audio::Play("diamond"), kNoVoice) << "and it has the clips loaded before it came";
    Audio::SetFocus(true);
    EXPECT_FALSE(later.suspended());
    EXPECT_NE(Audio::Play("diamond"), kNoVoice);
    EXPECT_THAT(later.names(), ElementsAre("diamond"));
    // later is a local and ends with this test, so the fixture's recording must be put back before
    // Device is left with a pointer to it.
    Device::InstallAudio(&recording);
}

TEST_F(AudioGates, AClipStartsOnceAFrameAndUnknownNamesPlayNothing) {
    // The second "tap" falls in the same frame and is dropped, while "diamond" is counted on its
    // own. After Frames(1) "tap" may start again, hence three names from four known plays.
    Audio::Play("tap");
    Audio::Play("tap");
    Audio::Play("diamond");
    Frames(1);
    Audio::Play("tap");
    EXPECT_EQ(Audio::Play("no such sound"), kNoVoice);
    EXPECT_THAT(recording.names(), ElementsAre("tap", "diamond", "tap"));
}

TEST_F(AudioGates, TheFolderLoadsOnceAndABrokenFileIsNamedWhileTheOthersLoad) {
    // Drops the two clips the fixture loaded and lets the folder be loaded anew; with them still
    // there, the count of 1 and the index 0 below would not hold.
    Audio::Reset();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "stairrun-audio-test";
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    write("b.wav", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", Pcm16({1, 2, 3}))));
    write("a.wav", "not a sound");
    write("notes.txt", "not a sound either, and not a .wav");
    std::string error;
    // False means at least one file failed, not that nothing was loaded: "b" is kept, named after
    // its file without the extension.
    EXPECT_FALSE(Audio::LoadSounds(folder, error));
    EXPECT_THAT(error, HasSubstr("a.wav"));
    ASSERT_EQ(Audio::clips().size(), 1u);
    EXPECT_EQ(Audio::clips()[0].name, "b");
    EXPECT_EQ(Audio::Find("b"), 0);

    // With the folder gone, a second load that went to the disk would have nothing to find.
    // Success with the clip still there shows that the first load is what counts.
    std::filesystem::remove_all(folder);
    std::string again;
    EXPECT_TRUE(Audio::LoadSounds(folder, again)) << "once per process: " << again;
    EXPECT_EQ(Audio::clips().size(), 1u);
}

// OpenAL Soft with its null output: real sources and buffers, mixed on the library's thread.
class OpenAlVoices : public ::testing::Test {
protected:
    // The driver has to be chosen before Open, since OpenAL Soft reads the variable when it starts
    // up. This is done in SetUp and not a constructor because the skip and the assertion both
    // return from the function they stand in.
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string error;
        audio = OpenAlAudio::Open(error);
        if (!audio) GTEST_SKIP() << "OpenAL does not open its null output: " << error;
        // A second of sound, long enough to still be sounding when the test looks.
        SoundClip clip{"long", 22050, std::vector<int16_t>(22050, 1000)};
        ASSERT_TRUE(audio->Load(0, clip, error)) << error;
    }
    std::unique_ptr<OpenAlAudio> audio;
};

TEST_F(OpenAlVoices, ThirtyTwoSoundAtOnceAndTheNextTakesTheOldest) {
    std::vector<VoiceId> voices;
    // Fills the voices with the one-second clip, which has to outlast the checks below: a voice
    // that ended by itself would hide which one was taken.
    for (int i = 0; i < kAudioVoices; ++i) voices.push_back(audio->Play(0, {}));
    for (VoiceId v : voices) EXPECT_TRUE(audio->Sounding(v));
    const VoiceId newest = audio->Play(0, {0.5f, 1.5f, false});
    EXPECT_TRUE(audio->Sounding(newest));
    EXPECT_FALSE(audio->Sounding(voices[0])) << "the first play gave its voice up";
    EXPECT_TRUE(audio->Sounding(voices[1]));

    // The newest play took over the voice of voices[0], so the old handle must not match it any
    // more; otherwise stopping a sound long gone would cut off an unrelated one.
    audio->Stop(voices[0]);  // a stale handle stops nothing
    EXPECT_TRUE(audio->Sounding(newest));
    audio->Stop(newest);
    EXPECT_FALSE(audio->Sounding(newest));
    audio->StopAll();
    for (VoiceId v : voices) EXPECT_FALSE(audio->Sounding(v));
}

TEST_F(OpenAlVoices, AnUnloadedClipAndASuspendedOutputPlayNothing) {
    // Only slot 0 was loaded in SetUp, so 1 is an empty slot and -1 is no slot at all; both are
    // refused without a crash.
    EXPECT_EQ(audio->Play(1, {}), kNoVoice);
    EXPECT_EQ(audio->Play(-1, {}), kNoVoice);
    // Looping, so it cannot run out by itself before the last check. Suspending refuses new plays
    // but keeps this voice and its handle.
    const VoiceId before = audio->Play(0, {0.5f, 1, true});
    audio->SetSuspended(true);
    EXPECT_EQ(audio->Play(0, {}), kNoVoice);
    audio->SetSuspended(false);
    EXPECT_TRUE(audio->Sounding(before)) << "a loop suspended goes on afterwards";
}

}  // namespace
