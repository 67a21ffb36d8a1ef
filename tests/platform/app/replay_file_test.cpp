// The replay file: what goes in comes back to the bit, and a damaged file says where.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/app/replay_file.h"
#include "platform/app/replay_session.h"
#include "support/case_names.h"

namespace {

using ::testing::HasSubstr;
using platform::InputEvent;
using platform::Key;
using platform::ParseReplay;
using platform::Replay;
using platform::ReplayFrame;
using platform::ReplayFrameEncoder;
using platform::ReplayHeader;
using platform::Vector2;

// Equality on floats calls -0.0f and 0.0f equal and a NaN unequal to itself, so the tests compare
// the 32 raw bits. memcpy reads them without breaking the aliasing rules, as a pointer cast would.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

ReplayHeader SampleHeader() {
    ReplayHeader header;
    // The lengths of these two texts are part of the tests: 12 characters and a length byte make
    // 13 bytes, 16 and one make 17. With the 16 bytes before the format byte, and 8 for the seed,
    // the screen width starts at 16 + 1 + 13 + 17 + 8 = 55, the byte an expected message names. A
    // longer version here would shift it.
    header.gameVersion = "0123456789ab";
    header.contentHash = "38364b17a6fad259";
    header.seed = 0xFEDCBA9876543210ull;  // all 64 bits must survive
    header.screenSize = {540, 960};
    // A negative whole number, a positive one, a real and a text, so that more than one kind of
    // value is stored. The name has a letter outside ASCII, which takes more than one byte in
    // UTF-8. The keys are not in alphabetical order, and the round trip compares them by index, so
    // their order must survive too.
    header.preferences = {{"Diamond", int64_t{-7}}, {"Level", int64_t{3}}, {"Volume", 0.1f}, {"Name", std::string("Zoë")}};
    return header;
}

// Builds a whole file in memory: the header's bytes, then the frames', then the result if there is
// one. A null result leaves the end record out, which is how a run that was cut short looks.
std::string Encode(const ReplayHeader& header, const std::vector<ReplayFrame>& frames, const char* result = nullptr) {
    // The encoder starts from the header's screen size, so a first frame of the same size does not
    // store it again. The byte offsets in the damage cases count on that.
    ReplayFrameEncoder encoder(header.screenSize);
    for (const ReplayFrame& frame : frames) encoder.Append(frame.frameTime, frame.screenSize, frame.events, frame.focused);
    if (result) encoder.AppendEnd(result);
    return platform::EncodeReplayHeader(header) + encoder.bytes();
}

// The key is compared for pointer events as well, so a parser that left a stray key on one would
// be caught.
void ExpectSameEvent(const InputEvent& a, const InputEvent& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(Bits(a.position.x), Bits(b.position.x));
    EXPECT_EQ(Bits(a.position.y), Bits(b.position.y));
    EXPECT_EQ(a.key, b.key);
}

TEST(ReplayFile, EveryValueComesBackToTheBit) {
    const ReplayHeader header = SampleHeader();
    std::vector<InputEvent> many;  // more events than the frame's tag can count
    // Multiples of 0.1f and 1e-7f are mostly not exact in binary, so a format that rounded
    // positions would change their last bits.
    for (int i = 0; i < 40; ++i) many.push_back(InputEvent::PointerMove({i * 0.1f, 1e-7f * i}));
    // The list goes through what can change between frames: a repeated frame time, a new one, a
    // new screen size, the focus lost and regained, and frames with and without events. -0.0f
    // differs from zero only in its sign bit, and denorm_min is the smallest positive float, which
    // becomes 0 if it is rounded away.
    const std::vector<ReplayFrame> frames = {
        {1.0f / 60, {540, 960}, true, {}},
        {1.0f / 60, {540, 960}, true, {InputEvent::PointerDown({270.25f, 0.1f}), InputEvent::PointerMove({-0.0f, 959.999f})}},
        {0.0123456789f, {540, 960}, false, {InputEvent::PointerUp({1.5f, 2.5f}), InputEvent::KeyDown(Key::R)}},
        {0.0123456789f, {1080, 1920}, false, {InputEvent::KeyUp(Key::R), InputEvent::KeyDown(Key::Down)}},
        {std::numeric_limits<float>::denorm_min(), {1080, 1920}, true, many},
        {0.25f, {1080, 1920}, true, {}},
    };
    const auto parsed = ParseReplay(Encode(header, frames, R"({"frames":6})"));
    ASSERT_TRUE(parsed.replay) << parsed.error;
    const Replay& replay = *parsed.replay;
    EXPECT_EQ(replay.header.gameVersion, header.gameVersion);
    EXPECT_EQ(replay.header.contentHash, header.contentHash);
    EXPECT_EQ(replay.header.seed, header.seed);
    EXPECT_EQ(replay.header.screenSize, header.screenSize);
    // The sizes are asserted, not just expected, because the loop below indexes both lists and
    // would run past the shorter one.
    ASSERT_EQ(replay.header.preferences.size(), header.preferences.size());
    for (size_t i = 0; i < header.preferences.size(); ++i) {
        EXPECT_EQ(replay.header.preferences[i].key, header.preferences[i].key);
        EXPECT_EQ(replay.header.preferences[i].value, header.preferences[i].value) << header.preferences[i].key;
    }
    ASSERT_EQ(replay.frames.size(), frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(Bits(replay.frames[f].frameTime), Bits(frames[f].frameTime));
        EXPECT_EQ(replay.frames[f].screenSize, frames[f].screenSize);
        EXPECT_EQ(replay.frames[f].focused, frames[f].focused);
        ASSERT_EQ(replay.frames[f].events.size(), frames[f].events.size());
        for (size_t e = 0; e < frames[f].events.size(); ++e) ExpectSameEvent(replay.frames[f].events[e], frames[f].events[e]);
    }
    // Comparing with an optional also fails when the result is missing. The text must come back
    // character for character, not merely as equal JSON.
    EXPECT_EQ(replay.result, std::optional<std::string>(R"({"frames":6})"));
}

TEST(ReplayFile, AQuietFrameTakesOneByteAndAFingerMoveTen) {
    const ReplayHeader header = SampleHeader();
    ReplayFrameEncoder encoder(header.screenSize);
    encoder.Append(1.0f / 60, header.screenSize, {});
    // The first frame has to carry its frame time, so its size is set aside and only what the
    // later frames add is measured.
    const size_t first = encoder.bytes().size();
    encoder.Append(1.0f / 60, header.screenSize, {});
    // Same frame time, same size, no events: nothing is left to store but the frame's tag.
    EXPECT_EQ(encoder.bytes().size() - first, 1u);
    encoder.Append(1.0f / 60, header.screenSize, {InputEvent::PointerMove({3, 4})});
    // The 1 is the quiet frame before. The 10 are this frame's tag, one byte of event type and two
    // floats of 4 bytes for x and y.
    EXPECT_EQ(encoder.bytes().size() - first, 1u + 10u);
}

TEST(ReplayFile, ARunCutShortHasNoResultButEveryWholeFrame) {
    const ReplayHeader header = SampleHeader();
    // No result is passed to Encode, so the bytes stop right after the second frame. The parser
    // must take that as a valid replay, not as a damaged one.
    const auto parsed = ParseReplay(Encode(header, {{0.02f, {540, 960}, true, {}}, {0.02f, {540, 960}, true, {InputEvent::PointerDown({1, 2})}}}));
    ASSERT_TRUE(parsed.replay) << parsed.error;
    EXPECT_EQ(parsed.replay->frames.size(), 2u);
    EXPECT_FALSE(parsed.replay->result);
}

struct Damage {
    const char* what;
    // A plain function pointer, so the lambdas given here cannot capture. They get the header's
    // size as an argument to find the first frame's byte.
    std::string (*damage)(std::string bytes, size_t headerSize);
    const char* message;
};

class DamagedReplay : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedReplay, IsRefusedSayingWhatAndWhere) {
    const ReplayHeader header = SampleHeader();
    const size_t headerSize = platform::EncodeReplayHeader(header).size();
    // Both frames last 0.02f, so the second does not store its time. With h as the header's size,
    // the first tag is at h, its time at h + 1 to h + 4, the second tag at h + 5, the event type
    // at h + 6 and the position from h + 7. Different frame times would move the bytes that the
    // cases below cut or overwrite.
    const std::string good =
        Encode(header, {{0.02f, {540, 960}, true, {}}, {0.02f, {540, 960}, true, {InputEvent::PointerDown({1, 2})}}}, "{}");
    const auto parsed = ParseReplay(GetParam().damage(good, headerSize));
    EXPECT_FALSE(parsed.replay);
    EXPECT_THAT(parsed.error, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedReplay,
    ::testing::Values(
        Damage{"not a replay", [](std::string, size_t) { return std::string("0 down 0.5 0.5\n"); }, "this is not a replay"},
        Damage{"empty", [](std::string, size_t) { return std::string(); }, "this is not a replay"},
        Damage{"newer format",
               [](std::string b, size_t) {
                   // Byte 16 is the format number, straight after the 16 bytes of magic.
                   b[16] = 9;
                   return b;
               },
               "replay format 9 is not the one this game reads (1)"},
        Damage{"header cut", [](std::string b, size_t) { return b.substr(0, 30); }, "the file ends inside"},
        // The first frame's tag and four bytes of its frame time, then the second frame's
        // tag (one event), the event's type and half of its position.
        Damage{"frame cut", [](std::string b, size_t h) { return b.substr(0, h + 5 + 1 + 1 + 4); },
               "(frame 1): the file ends inside a pointer event"},
        Damage{"unknown event",
               [](std::string b, size_t h) {
                   // h + 5 is the second frame's tag, so one further is the type of its only
                   // event.
                   b[h + 5 + 1] = 9;
                   return b;
               },
               "(frame 1): unknown event type 9"},
        Damage{"first frame without a frame time",
               [](std::string b, size_t h) {
                   // A zero tag says that no frame time follows. A later frame may do that and
                   // take over the time before it, but the first has none to take over.
                   b[h] = 0;
                   return b;
               },
               "(frame 0): the first frame has no frame time"},
        Damage{"bytes after the result", [](std::string b, size_t) { return b + "x"; }, "bytes follow the result"},
        Damage{"a length of gigabytes",
               [](std::string b, size_t) {
                   // The game version's length, as the largest varint there is.
                   return b.substr(0, 17) + std::string(9, '\xFF') + '\x01' + b.substr(18);
               },
               "more than a replay holds"}),
    test::CaseNames<&Damage::what>{});

// Numbers that a driver never gives the game, each placed where a recording holds it. The
// message names the number and the byte it starts at.
struct BadNumber {
    // Also becomes the test's name, with other characters than letters and digits turned into
    // underscores, so two cases must not end up with the same one.
    const char* what;
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    const char* message;
};

// The frames these cases use keep their ordinary 540 by 960, so the bad size is in the header
// alone.
ReplayHeader HeaderOfSize(float width, float height) {
    ReplayHeader header = SampleHeader();
    header.screenSize = {width, height};
    return header;
}

ReplayHeader HeaderWithReal(double real) {
    ReplayHeader header = SampleHeader();
    header.preferences = {{"Volume", real}};
    return header;
}

// The values under test go into the second frame, after an ordinary one, which is why the messages
// say frame 1. The default size is the sample header's, so a case that changes only the time or
// the events brings no new size with it.
std::vector<ReplayFrame> FramesOf(float frameTime, Vector2 size = {540, 960}, std::vector<InputEvent> events = {}) {
    return {{1.0f / 60, {540, 960}, true, {}}, {frameTime, size, true, std::move(events)}};
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class BadNumberInReplay : public ::testing::TestWithParam<BadNumber> {};

TEST_P(BadNumberInReplay, IsRefusedNamingTheNumberAndItsByte) {
    const BadNumber& bad = GetParam();
    // The file is otherwise complete, with a result at its end, so the bad number is the only
    // reason to refuse it.
    const auto parsed = ParseReplay(Encode(bad.header, bad.frames, "{}"));
    EXPECT_FALSE(parsed.replay);
    EXPECT_THAT(parsed.error, HasSubstr(bad.message));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, BadNumberInReplay,
    ::testing::Values(
        // The header: 16 bytes of magic, the format, two texts (13 and 17 bytes), the seed.
        BadNumber{"NaN screen width", HeaderOfSize(kNaN, 960), FramesOf(0.02f), "byte 55: the screen width is nan, not a number from 1 to 16384"},
        BadNumber{"infinite screen height", HeaderOfSize(540, kInf), FramesOf(0.02f), "byte 59: the screen height is inf"},
        BadNumber{"huge screen width", HeaderOfSize(1e30f, 960), FramesOf(0.02f), "the screen width is 1.00000002e+30"},
        BadNumber{"no screen at all", HeaderOfSize(0, 0), FramesOf(0.02f), "the screen width is 0, not a number from 1"},
        BadNumber{"NaN saved real", HeaderWithReal(std::nan("")), FramesOf(0.02f), "saved value 'Volume' is not a finite number"},
        BadNumber{"NaN frame time", SampleHeader(), FramesOf(kNaN), "(frame 1): the frame time is nan, not a number from 0 to 0.25"},
        BadNumber{"infinite frame time", SampleHeader(), FramesOf(kInf), "(frame 1): the frame time is inf"},
        BadNumber{"negative frame time", SampleHeader(), FramesOf(-0.02f), "(frame 1): the frame time is -0.0199999996"},
        BadNumber{"frame time beyond a stall", SampleHeader(), FramesOf(0.3f), "(frame 1): the frame time is 0.300000012"},
        BadNumber{"NaN screen size in a frame", SampleHeader(), FramesOf(0.02f, {kNaN, 960}), "(frame 1): the screen width is nan"},
        BadNumber{"huge screen size in a frame", SampleHeader(), FramesOf(0.02f, {540, 1e9f}), "(frame 1): the screen height is 1e+09"},
        BadNumber{"NaN finger", SampleHeader(), FramesOf(0.02f, {540, 960}, {InputEvent::PointerDown({kNaN, 1})}),
                  "(frame 1): a pointer event's x is nan"},
        BadNumber{"infinite finger", SampleHeader(), FramesOf(0.02f, {540, 960}, {InputEvent::PointerMove({1, -kInf})}),
                  "(frame 1): a pointer event's y is -inf"}),
    [](const auto& info) {
        std::string name = info.param.what;
        // GoogleTest takes only letters, digits and underscores in these names: "NaN screen width"
        // becomes "NaN_screen_width". The cast is needed because isalnum is undefined for a
        // negative char.
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ReplayFile, TheFrameTimesAGameCanStepAreKept) {
    // 0 and 0.25 are the ends of the accepted range and both belong to it. 1.0f / 60 equals the
    // time of the frame before, so it tests a time that is carried over, not stored.
    for (const float frameTime : {0.0f, 1.0f / 60, 0.1f, 0.25f}) {
        const auto parsed = ParseReplay(Encode(SampleHeader(), FramesOf(frameTime)));
        ASSERT_TRUE(parsed.replay) << frameTime << ": " << parsed.error;
        EXPECT_EQ(Bits(parsed.replay->frames[1].frameTime), Bits(frameTime));
    }
}

// A day of frames at 60 a second is the longest run there is, as for an input script.
TEST(ReplayFile, AFrameBeyondADayIsRefused) {
    const ReplayHeader header = SampleHeader();
    ReplayFrameEncoder encoder(header.screenSize);
    // The <= appends one frame too many: 24 * 3600 * 60 = 5184000 frames are allowed, and counting
    // from 0 the one refused is frame 5184000. A quiet frame takes one byte, so the file stays
    // near 5 MB and is not refused for its size instead.
    for (int i = 0; i <= platform::kLongestRunFrames; ++i) encoder.Append(1.0f / 60, header.screenSize, {});
    const auto parsed = ParseReplay(platform::EncodeReplayHeader(header) + encoder.bytes());
    EXPECT_FALSE(parsed.replay);
    EXPECT_THAT(parsed.error, HasSubstr("(frame 5184000): a replay holds at most 5184000 frames"));
}

TEST(ReplayFile, AFileBiggerThanTheLongestRunIsRefusedUnread) {
    // One byte over the limit. These bytes are no replay either, so the message about the size
    // shows that the size is checked before the content.
    const std::string huge(platform::kMaxReplayBytes + 1, '\0');
    const auto parsed = ParseReplay(huge);
    EXPECT_FALSE(parsed.replay);
    EXPECT_THAT(parsed.error, HasSubstr("bytes are more than a replay can be"));
}

struct ResultCase {
    const char* name;
    const char* recorded;
    const char* replayed;
    // Compared as a whole list, so the order counts. nlohmann::json keeps an object's keys sorted,
    // which puts level before state even where the recorded text has state first.
    std::vector<std::string> differences;
};

class ResultComparison : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultComparison, NamesEveryFieldThatDiffersButWallTimeAndTheBotsList) {
    const auto recorded = nlohmann::json::parse(GetParam().recorded);
    const auto replayed = nlohmann::json::parse(GetParam().replayed);
    // An exact match fails on an extra difference as well as on a missing one. A nested object is
    // reported whole under its top-level key: the two runner positions are about 1.19e-7 apart,
    // one step of a float between 1 and 2, and the entry shows the full runner object of both
    // sides.
    EXPECT_EQ(platform::ResultDifferences(recorded, replayed), GetParam().differences);
}

INSTANTIATE_TEST_SUITE_P(
    Results, ResultComparison,
    ::testing::Values(
        ResultCase{"WallTimeAndTheBotsListDoNotCount", R"({"frames":9,"wall_seconds":1.5,"levels":[1]})", R"({"frames":9,"wall_seconds":0.2,"levels":null})", {}},
        // The last bit of a position is a difference.
        ResultCase{"TheLastBitOfAPosition", R"({"runner":{"x":1.8090424537658691}})", R"({"runner":{"x":1.8090425729751587}})",
                   {R"(runner: recorded {"x":1.8090424537658691}, replayed {"x":1.8090425729751587})"}},
        ResultCase{"AMissingFieldAndAChangedOne", R"({"state":"COMPLETE","level":2})", R"({"state":"GAMEOVER"})",
                   {R"(level: recorded 2, replayed nothing)", R"(state: recorded "COMPLETE", replayed "GAMEOVER")"}},
        ResultCase{"AnAddedField", R"({})", R"({"diamonds":3})", {"diamonds: recorded nothing, replayed 3"}}),
    test::CaseNames{});

}  // namespace
