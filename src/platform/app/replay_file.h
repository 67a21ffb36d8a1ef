#pragma once
// A replay: everything a run depends on, so that playing it back gives the same run to the
// last bit. The game's and the content's versions, the seed, the saved values at the start,
// the screen size, and for every frame the frame time it was run with and the input events
// it was given.
//
// The file is binary, with a text dump (--replay-dump) for people. Binary because a frame
// time and a finger position must come back as the very same float, which a compact binary
// gives with a copy of four bytes, with no decimal conversion (locale, libc++ without
// floating-point to_chars), and because it keeps a whole level well under 40 KB: a frame
// with nothing new is one byte, a frame with a finger move ten.
//
// Layout (integers little-endian; "varint": 7 bits a byte, low first; "text": varint length
// and bytes):
//   "stairrun-replay\n", varint format version, text game version, text content hash,
//   8-byte seed, float width, float height, varint number of saved values, each: text key,
//   a byte 0 int (zigzag varint) | 1 real (8-byte double) | 2 text, and the value.
//   Then one record a frame, starting with a tag byte: bit 0: a new frame time follows
//   (float), bit 1: a new screen size follows (two floats), bits 2-6: the number of events
//   (31: a varint count follows). Each event: a byte for its type (0 down, 1 move, 2 up,
//   3 key down, 4 key up), then the position (two floats, pixels) or the key (a byte); or
//   5 focus lost, 6 focus gained (the window's or the page's, which pauses and resumes the
//   game), with nothing after it.
//   A run that ended normally ends with the tag 0x80 and its result line's JSON as text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/store/preference_backend.h"

namespace platform {

inline constexpr uint32_t kReplayFormatVersion = 1;

// The largest replay there is: the longest run (kLongestRunFrames), every frame with a new
// frame time and a finger move (14 bytes), and a megabyte for the header and the result.
// A bigger file is not a replay, and reading it must not take the memory it asks for.
inline constexpr uint64_t kMaxReplayBytes = static_cast<uint64_t>(kLongestRunFrames) * 16 + (1u << 20);  // [Units: bytes]

struct ReplayHeader {
    uint32_t formatVersion = kReplayFormatVersion;
    std::string gameVersion;  // the commit the game was built from
    std::string contentHash;  // ContentHash() of the content folder played
    uint64_t seed = 0;
    Vector2 screenSize{540, 960};  // [Units: pixels] at the first frame
    std::vector<StoredEntry> preferences;  // every saved value at the start, sorted by key
};

struct ReplayFrame {
    float frameTime = 0;  // [Units: s] as the driver gave it to the frame
    Vector2 screenSize{0, 0};  // [Units: pixels]
    bool focused = true;  // whether the window or the page had the focus as the frame began
    std::vector<InputEvent> events;  // pixels, in arrival order
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    // The recorded run's result line (its JSON), when the run ended normally.
    std::optional<std::string> result;
};

std::string EncodeReplayHeader(const ReplayHeader& header);

// Appends frame records, each as the difference from the one before.
class ReplayFrameEncoder {
public:
    explicit ReplayFrameEncoder(Vector2 firstScreenSize) : screenSize_(firstScreenSize) {}
    void Append(float frameTime, Vector2 screenSize, const std::vector<InputEvent>& events, bool focused = true);
    void AppendEnd(std::string_view resultJson);
    const std::string& bytes() const { return bytes_; }
    int frames() const { return frames_; }
    // Room for this many bytes more without moving the buffer (a crash report reads it).
    void Reserve(size_t bytes) { bytes_.reserve(bytes); }

private:
    std::string bytes_;
    float frameTime_ = -1;  // no frame time yet: the first frame always carries one
    Vector2 screenSize_;
    bool focused_ = true;
    int frames_ = 0;
};

// Either the replay or a message that says what is wrong and at which byte. Every number is
// checked as it is read: a frame time from 0 to a stall's length, screen sides up to 16384
// pixels, pointers finite, saved reals finite, at most kLongestRunFrames frames.
struct ReplayParse {
    std::optional<Replay> replay;
    std::string error;
};
ReplayParse ParseReplay(std::string_view bytes);

// A text a person reads: the header's values, then one line for every event and for every
// change of frame time or screen size, with its frame number.
std::string DumpReplay(const Replay& replay);

}  // namespace platform
