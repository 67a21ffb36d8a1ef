/*
 * Turns a recorded run into compact bytes and back, and prints a parsed replay as text. The Put
 * functions append to a string and the Reader undoes each one, so the two sides must agree on
 * order, widths and codes. A replay is a header, then one record a frame that holds only what
 * changed since the frame before, then a closing result if the run reached one. Because of that,
 * frames can be encoded and read only in order, each resting on the values carried from the last.
 * Reading checks every length, code and number before using it, and the first problem ends the
 * parse with a message naming its byte.
 */
#include "platform/app/replay_file.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "platform/app/frame_clock.h"
#include "platform/core/bounded_read.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace platform {
namespace {

// Nine significant digits tell any two floats apart, so a float printed here can be typed back
// exactly: 1/60 gives 0.0166666675. A double may lose digits, which is why this text serves
// messages and the dump, never the encoding.
std::string FormatNumber(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

constexpr std::string_view kMagic = "stairrun-replay\n";
// A frame's tag byte: bit 0 says a frame time follows, bit 1 a screen size, bits 2 to 6 hold the
// event count. A frame with a new time and three events is (3 << 2) | 1 = 0x0D. Bit 7 stays clear
// in every frame tag, which leaves 0x80 free to mark the end.
constexpr uint8_t kNewFrameTime = 0x01;
constexpr uint8_t kNewScreenSize = 0x02;
constexpr int kCountShift = 2;
constexpr uint8_t kCountMask = 0x1F;
constexpr uint8_t kLongCount = 0x1F;  // the count does not fit the tag: a varint follows
constexpr uint8_t kEndTag = 0x80;
// Far above anything a run holds: a damaged length must not ask for gigabytes.
constexpr uint64_t kMaxText = 1 << 20;
// Bounds both the saved values in a header and the events in one frame, since each count sizes a
// vector before its entries are read.
constexpr uint64_t kMaxCount = 1 << 16;
// The numbers a replay may hold, each as far as a driver ever gives it: a longer frame than a
// stall is never handed to the game, a screen is at most what --size takes, and a finger
// dragged off the window is still on some screen.
constexpr float kLongestFrameTime = static_cast<float>(kStallSeconds);  // [Units: s]
constexpr float kLargestScreenSide = 16384;  // [Units: pixels]
constexpr float kFarthestPointer = 1e6f;  // [Units: pixels] from the window's corner

// These numbers are the file format, so changing one makes existing replays read wrongly. The
// order matters too: ReadEvent takes every code up to Up that is not a key as a pointer event with
// a position.
enum class EventCode : uint8_t { Down = 0, Move = 1, Up = 2, KeyDown = 3, KeyUp = 4, FocusLost = 5, FocusGained = 6 };
enum class ValueCode : uint8_t { Int = 0, Real = 1, Text = 2 };

// Seven bits a byte, lowest first, with the top bit set on all but the last byte. 300 becomes 0xAC
// 0x02, and anything below 128 takes one byte.
void PutVarint(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

template <class Word>
void PutWord(std::string& out, Word value) {
    // Lowest byte first by shifting, so the file is the same whatever the machine's byte order.
    for (size_t i = 0; i < sizeof(Word); ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Stores the bits and not a rounded text, so playback gets exactly the float the run had. 1.0 is
// 0x3F800000, written 00 00 80 3F.
void PutFloat(std::string& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutWord(out, bits);
}

void PutDouble(std::string& out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutWord(out, bits);
}

// The length goes first, so the text may hold any byte, line ends and zeros included.
void PutText(std::string& out, std::string_view text) {
    PutVarint(out, text.size());
    out.append(text);
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. Without it -1 would have all 64 bits set and take ten bytes.
uint64_t ZigZag(int64_t value) { return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63); }
int64_t UnZigZag(uint64_t value) { return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1); }

// Compares bits, not values: 0.0 and -0.0 count as different and a NaN equals itself, so a carried
// value is left out only when the reader would rebuild it exactly.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Maps by name, so the order of InputEvent::Type can change without changing the file.
EventCode CodeOf(InputEvent::Type type) {
    switch (type) {
        case InputEvent::Type::PointerDown: return EventCode::Down;
        case InputEvent::Type::PointerMove: return EventCode::Move;
        case InputEvent::Type::PointerUp: return EventCode::Up;
        case InputEvent::Type::KeyDown: return EventCode::KeyDown;
        case InputEvent::Type::KeyUp: return EventCode::KeyUp;
    }
    return EventCode::Move;
}

bool IsKeyEvent(EventCode code) { return code == EventCode::KeyDown || code == EventCode::KeyUp; }

bool IsFocusCode(uint8_t code) {
    return code == static_cast<uint8_t>(EventCode::FocusLost) || code == static_cast<uint8_t>(EventCode::FocusGained);
}

void PutEvent(std::string& out, const InputEvent& event) {
    const EventCode code = CodeOf(event.type);
    out.push_back(static_cast<char>(code));
    if (IsKeyEvent(code)) {
        // The key goes out as its enum number, in one byte. Renumbering Key would therefore change
        // what existing replays press.
        out.push_back(static_cast<char>(event.key));
        return;
    }
    PutFloat(out, event.position.x);
    PutFloat(out, event.position.y);
}

void PutPreference(std::string& out, const StoredEntry& entry) {
    PutText(out, entry.key);
    // The type byte written after the key tells ReadPreference which of the three encodings
    // follows; both functions must handle the same codes.
    if (const auto* number = std::get_if<int64_t>(&entry.value)) {
        out.push_back(static_cast<char>(ValueCode::Int));
        PutVarint(out, ZigZag(*number));
    } else if (const auto* real = std::get_if<double>(&entry.value)) {
        out.push_back(static_cast<char>(ValueCode::Real));
        PutDouble(out, *real);
    } else {
        out.push_back(static_cast<char>(ValueCode::Text));
        PutText(out, std::get<std::string>(entry.value));
    }
}

// Reads the encoding back; the first problem stops it and says where it was.
class Reader {
public:
    // Only views the bytes, which must outlive the reader. The position never passes the end, so
    // the subtractions of it from the size below cannot wrap.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool AtEnd() const { return at_ >= bytes_.size(); }
    // Needs a byte to look at: check AtEnd() first.
    uint8_t Peek() const { return static_cast<uint8_t>(bytes_[at_]); }
    size_t offset() const { return at_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Keeps the first message only, since later failures are usually consequences of it. It
    // returns false so that a caller can fail and return in one statement. The offset reported is
    // the current position, so a caller that has already read past the bad value must move back
    // first.
    bool Fail(std::string_view what) {
        if (error_.empty()) error_ = Concat("byte ", at_, context_, ": ", what);
        return false;
    }
    bool FailAt(size_t offset, std::string_view what) {
        at_ = offset;
        return Fail(what);
    }
    // Said after the byte offset in every message from now on, e.g. " (frame 12)".
    void SetContext(std::string context) { context_ = std::move(context); }

    bool Byte(uint8_t& out, std::string_view what) {
        if (AtEnd()) return Fail(Concat("the file ends inside ", what));
        out = static_cast<uint8_t>(bytes_[at_++]);
        return true;
    }

    // Ten bytes cover 64 bits, so a tenth byte that still asks for another is refused, and a run
    // of set top bits cannot keep the loop going.
    bool Varint(uint64_t& out, std::string_view what) {
        out = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t byte = 0;
            if (!Byte(byte, what)) return false;
            out |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return true;
        }
        return Fail(Concat(what, " is not a number"));
    }

    template <class Word>
    bool Fixed(Word& out, std::string_view what) {
        if (bytes_.size() - at_ < sizeof(Word) || AtEnd()) {
            // Moves to the end so that the message names where the file stops, not where the
            // number began.
            at_ = bytes_.size();
            return Fail(Concat("the file ends inside ", what));
        }
        out = 0;
        for (size_t i = 0; i < sizeof(Word); ++i) out |= static_cast<Word>(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
        at_ += sizeof(Word);
        return true;
    }

    bool Float(float& out, std::string_view what) {
        uint32_t bits = 0;
        if (!Fixed(bits, what)) return false;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }

    // A float that must be finite and within [low, high]; the message names the byte it starts at.
    bool FloatIn(float& out, float low, float high, std::string_view what) {
        const size_t start = at_;
        if (!Float(out, what)) return false;
        if (std::isfinite(out) && out >= low && out <= high) return true;
        // Float() has moved past the number; going back makes the message name its first byte.
        at_ = start;
        return Fail(Concat(what, " is ", FormatNumber(out), ", not a number from ", FormatNumber(low), " to ", FormatNumber(high)));
    }

    bool Double(double& out, std::string_view what) {
        uint64_t bits = 0;
        if (!Fixed(bits, what)) return false;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }

    bool Text(std::string& out, std::string_view what) {
        uint64_t size = 0;
        if (!Varint(size, what)) return false;
        // Both length checks come before the copy, so a damaged length costs no memory. The second
        // compares against the bytes left rather than adding to the position, which a huge size
        // could overflow.
        if (size > kMaxText) return Fail(Concat(what, " is ", size, " bytes long, more than a replay holds"));
        if (bytes_.size() - at_ < size) {
            at_ = bytes_.size();
            return Fail(Concat("the file ends inside ", what));
        }
        out.assign(bytes_.substr(at_, size));
        at_ += size;
        return true;
    }

    bool Magic() {
        // A file shorter than the magic just compares unequal here, so an empty one gets this
        // message too.
        if (bytes_.substr(0, kMagic.size()) != kMagic) return Fail("this is not a replay (it does not start with \"stairrun-replay\")");
        at_ = kMagic.size();
        return true;
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
    std::string error_;
    std::string context_;
};

bool ReadPreference(Reader& in, StoredEntry& entry) {
    uint8_t code = 0;
    if (!in.Text(entry.key, "a saved value's key") || !in.Byte(code, "a saved value")) return false;
    switch (static_cast<ValueCode>(code)) {
        case ValueCode::Int: {
            uint64_t raw = 0;
            if (!in.Varint(raw, "a saved number")) return false;
            entry.value = UnZigZag(raw);
            return true;
        }
        case ValueCode::Real: {
            double real = 0;
            // Remembered because the check for a finite value comes after the read has moved on.
            const size_t start = in.offset();
            if (!in.Double(real, "a saved real")) return false;
            if (!std::isfinite(real)) return in.FailAt(start, Concat("saved value '", ClippedText(entry.key), "' is not a finite number"));
            entry.value = real;
            return true;
        }
        case ValueCode::Text: {
            std::string text;
            if (!in.Text(text, "a saved text")) return false;
            entry.value = std::move(text);
            return true;
        }
    }
    // Reached only by a code outside the three, because each case above returns.
    return in.Fail(Concat("saved value '", ClippedText(entry.key), "' has an unknown type ", int(code)));
}

bool ReadHeader(Reader& in, ReplayHeader& header) {
    if (!in.Magic()) return false;
    uint64_t format = 0;
    if (!in.Varint(format, "the format version")) return false;
    // Checked before the rest, whose layout depends on it, and while still 64 bits wide: narrowed
    // first, a version 2^32 too high would pass for the right one.
    if (format != kReplayFormatVersion) {
        return in.Fail(Concat("replay format ", format, " is not the one this game reads (", kReplayFormatVersion, ")"));
    }
    header.formatVersion = static_cast<uint32_t>(format);
    uint64_t count = 0;
    if (!in.Text(header.gameVersion, "the game version") || !in.Text(header.contentHash, "the content hash") ||
        !in.Fixed(header.seed, "the seed") || !in.FloatIn(header.screenSize.x, 1, kLargestScreenSide, "the screen width") ||
        !in.FloatIn(header.screenSize.y, 1, kLargestScreenSide, "the screen height") ||
        !in.Varint(count, "the number of saved values")) {
        return false;
    }
    // Must come before the resize, which makes all the entries at once.
    if (count > kMaxCount) return in.Fail(Concat(count, " saved values are more than a replay holds"));
    header.preferences.resize(count);
    for (StoredEntry& entry : header.preferences) {
        if (!ReadPreference(in, entry)) return false;
    }
    return true;
}

bool ReadEvent(Reader& in, InputEvent& event) {
    uint8_t code = 0;
    if (!in.Byte(code, "an event")) return false;
    const auto type = static_cast<EventCode>(code);
    if (IsKeyEvent(type)) {
        uint8_t key = 0;
        if (!in.Byte(key, "a key event")) return false;
        // Checked before the cast, so no event carries a Key outside the known ones.
        if (key >= kKeyCount) return in.Fail(Concat("unknown key ", int(key)));
        event = type == EventCode::KeyDown ? InputEvent::KeyDown(static_cast<Key>(key)) : InputEvent::KeyUp(static_cast<Key>(key));
        return true;
    }
    Vector2 position;
    // Key codes have returned above, so this refuses focus codes and unknown ones. ReadFrame takes
    // focus codes out before calling here.
    if (code > static_cast<uint8_t>(EventCode::Up)) return in.Fail(Concat("unknown event type ", int(code)));
    if (!in.FloatIn(position.x, -kFarthestPointer, kFarthestPointer, "a pointer event's x") ||
        !in.FloatIn(position.y, -kFarthestPointer, kFarthestPointer, "a pointer event's y")) {
        return false;
    }
    if (type == EventCode::Down) event = InputEvent::PointerDown(position);
    if (type == EventCode::Move) event = InputEvent::PointerMove(position);
    if (type == EventCode::Up) event = InputEvent::PointerUp(position);
    return true;
}

// `frame` comes in holding the previous frame's values, and whatever the tag does not announce is
// left as it was. The fields are read in the order Append writes them: time, size, long count,
// events.
bool ReadFrame(Reader& in, uint8_t tag, ReplayFrame& frame) {
    if ((tag & kNewFrameTime) && !in.FloatIn(frame.frameTime, 0, kLongestFrameTime, "the frame time")) return false;
    if ((tag & kNewScreenSize) && (!in.FloatIn(frame.screenSize.x, 0, kLargestScreenSide, "the screen width") ||
                                   !in.FloatIn(frame.screenSize.y, 0, kLargestScreenSide, "the screen height"))) {
        return false;
    }
    uint64_t count = (tag >> kCountShift) & kCountMask;
    // Counts up to 30 sit in the tag; 31 there means the real count follows, so a frame with
    // exactly 31 events also carries the varint.
    if (count == kLongCount && !in.Varint(count, "an event count")) return false;
    if (count > kMaxCount) return in.Fail(Concat(count, " events in one frame are more than a replay holds"));
    frame.events.clear();
    frame.events.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        // A focus change takes one place in the count but sets a flag instead of joining the
        // events: a count of 3 with one focus change gives two events. At the end of the bytes
        // ReadEvent is called anyway, to report the cut.
        if (!in.AtEnd() && IsFocusCode(in.Peek())) {
            uint8_t code = 0;
            in.Byte(code, "a focus change");
            frame.focused = static_cast<EventCode>(code) == EventCode::FocusGained;
            continue;
        }
        InputEvent event;
        if (!ReadEvent(in, event)) return false;
        frame.events.push_back(event);
    }
    return true;
}

// Running out of bytes between two frames is accepted and leaves the result unset, so a run that
// stopped before its end can still be played. A file cut inside a frame is refused.
bool ReadFrames(Reader& in, Replay& replay) {
    ReplayFrame current;
    // The first frame leaves out its size when it equals the header's, so the carried size has to
    // start there.
    current.screenSize = replay.header.screenSize;
    while (!in.AtEnd()) {
        uint8_t tag = 0;
        in.Byte(tag, "a frame");
        // Tested before the check of the top bit below, which refuses every other tag from 0x81
        // up.
        if (tag == kEndTag) {
            in.SetContext(" (the result)");
            std::string result;
            if (!in.Text(result, "the result")) return false;
            replay.result = std::move(result);
            if (!in.AtEnd()) return in.Fail("bytes follow the result");
            return true;
        }
        in.SetContext(Concat(" (frame ", replay.frames.size(), ")"));
        if (replay.frames.size() >= static_cast<size_t>(kLongestRunFrames)) {
            return in.Fail(Concat("a replay holds at most ", kLongestRunFrames, " frames (a day at 60 a second)"));
        }
        if (tag & 0x80) return in.Fail(Concat("unknown record tag ", int(tag)));
        // There is no earlier time to carry into the first frame, so it must bring its own.
        if (replay.frames.empty() && !(tag & kNewFrameTime)) return in.Fail("the first frame has no frame time");
        current.events.clear();
        if (!ReadFrame(in, tag, current)) return false;
        // Copies instead of moving, because `current` is the base the next frame's changes apply
        // to.
        replay.frames.push_back(current);
    }
    return true;
}

std::string FormatPosition(Vector2 position) { return FormatNumber(position.x) + " " + FormatNumber(position.y); }

std::string FormatPreference(const StoredEntry& entry) {
    if (const auto* number = std::get_if<int64_t>(&entry.value)) return Concat(*number, " (int)");
    if (const auto* real = std::get_if<double>(&entry.value)) return FormatNumber(*real) + " (real)";
    return "\"" + std::get<std::string>(entry.value) + "\" (text)";
}

std::string DumpEvent(const InputEvent& event) {
    switch (event.type) {
        case InputEvent::Type::PointerDown: return "down " + FormatPosition(event.position);
        case InputEvent::Type::PointerMove: return "move " + FormatPosition(event.position);
        case InputEvent::Type::PointerUp: return "up " + FormatPosition(event.position);
        case InputEvent::Type::KeyDown: return std::string("key-down ") + KeyName(event.key);
        case InputEvent::Type::KeyUp: return std::string("key-up ") + KeyName(event.key);
    }
    return "?";
}

}  // namespace

std::string EncodeReplayHeader(const ReplayHeader& header) {
    std::string out(kMagic);
    PutVarint(out, header.formatVersion);
    PutText(out, header.gameVersion);
    PutText(out, header.contentHash);
    PutWord(out, header.seed);
    PutFloat(out, header.screenSize.x);
    PutFloat(out, header.screenSize.y);
    PutVarint(out, header.preferences.size());
    for (const StoredEntry& entry : header.preferences) PutPreference(out, entry);
    return out;
}

// Writes one record. A frame that repeats the last time, size and focus and has no events is the
// single byte 0x00; one with a focus change and two events is tagged 3 << 2 = 0x0C, followed by
// the focus byte and the events.
void ReplayFrameEncoder::Append(float frameTime, Vector2 screenSize, const std::vector<InputEvent>& events, bool focused) {
    const bool newTime = !SameBits(frameTime, frameTime_);
    const bool newSize = !SameBits(screenSize.x, screenSize_.x) || !SameBits(screenSize.y, screenSize_.y);
    const bool newFocus = focused != focused_;
    // The focus change is counted as an event because the reader meets it inside the event list.
    const size_t count = events.size() + (newFocus ? 1 : 0);
    const uint8_t countBits = count < kLongCount ? static_cast<uint8_t>(count) : kLongCount;
    bytes_.push_back(static_cast<char>((newTime ? kNewFrameTime : 0) | (newSize ? kNewScreenSize : 0) | (countBits << kCountShift)));
    if (newTime) PutFloat(bytes_, frameTime);
    if (newSize) {
        PutFloat(bytes_, screenSize.x);
        PutFloat(bytes_, screenSize.y);
    }
    if (countBits == kLongCount) PutVarint(bytes_, count);
    // The focus changed before anything of the frame ran, so it goes first.
    if (newFocus) bytes_.push_back(static_cast<char>(focused ? EventCode::FocusGained : EventCode::FocusLost));
    for (const InputEvent& event : events) PutEvent(bytes_, event);
    // Must follow every frame, written or left out, since the reader carries the same values
    // forward.
    frameTime_ = frameTime;
    screenSize_ = screenSize;
    focused_ = focused;
    ++frames_;
}

// Call it once, after the last frame: the reader refuses any byte behind the result.
void ReplayFrameEncoder::AppendEnd(std::string_view resultJson) {
    bytes_.push_back(static_cast<char>(kEndTag));
    PutText(bytes_, resultJson);
}

// Gives either a whole replay or a message. A replay that failed halfway is dropped, so callers
// never see a partly filled one.
ReplayParse ParseReplay(std::string_view bytes) {
    if (bytes.size() > kMaxReplayBytes) {
        return {std::nullopt, Concat(bytes.size(), " bytes are more than a replay can be (", kMaxReplayBytes, ")")};
    }
    Replay replay;
    Reader in(bytes);
    if (!ReadHeader(in, replay.header) || !ReadFrames(in, replay)) return {std::nullopt, in.error()};
    return {std::move(replay), {}};
}

std::string DumpReplay(const Replay& replay) {
    const ReplayHeader& h = replay.header;
    std::string out = Concat("stairrun replay, format ", h.formatVersion, "\n", "game ", h.gameVersion, "\n", "content ",
                             h.contentHash, "\n", "seed ", h.seed, "\n", "size ", FormatPosition(h.screenSize), "\n");
    for (const StoredEntry& entry : h.preferences) out += "saved " + entry.key + " = " + FormatPreference(entry) + "\n";
    // No parsed frame time is below 0, so the first frame always prints its time. Size and focus
    // start at the header's size and focused, so they print only once they differ.
    float frameTime = -1;
    Vector2 size = h.screenSize;
    bool focused = true;
    for (size_t i = 0; i < replay.frames.size(); ++i) {
        const ReplayFrame& frame = replay.frames[i];
        // Like the encoding, the dump prints only changes, each with its frame number counted from
        // 0. Focus comes before the events, as in the file.
        if (!SameBits(frame.frameTime, frameTime)) out += Concat(i, " frame-time ", FormatNumber(frame.frameTime), "\n");
        if (frame.screenSize != size) out += Concat(i, " size ", FormatPosition(frame.screenSize), "\n");
        if (frame.focused != focused) out += Concat(i, frame.focused ? " focus gained\n" : " focus lost\n");
        for (const InputEvent& event : frame.events) out += Concat(i, " ", DumpEvent(event), "\n");
        frameTime = frame.frameTime;
        size = frame.screenSize;
        focused = frame.focused;
    }
    out += Concat("frames ", replay.frames.size(), "\n");
    // The result is missing when the bytes stopped before the end tag.
    out += replay.result ? "result " + *replay.result + "\n" : "no result: the run did not end normally\n";
    return out;
}

}  // namespace platform
