/*
 * Turns a text script into input events filed by frame number and hands them to an InputState when
 * that frame is polled. Parsing goes line by line: the comment is cut off, the words split, the
 * frame and verb checked, and the events stored through PushAt. The first bad line ends the parse,
 * and the result then holds an error instead of an input. Positions stay fractions of the screen
 * until Poll scales them to pixels, so one script fits any screen size.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

#include "platform/core/bounded_read.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/ascii.h"

namespace platform {
namespace {

using input_detail::EqualsIgnoreCase;

// A frame beyond the longest run would keep a headless run going for ever, waiting for its event.
constexpr int kMaxFrame = kLongestRunFrames;
// A script is a few lines of text; a bigger file is not one.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

struct Verb {
    std::string_view name;
    // Counts the words after the frame and the verb.
    std::size_t argumentCount;
    std::string_view usage;
};

// AddEvent compares these names exactly and treats what it does not recognise as a move with two
// coordinates, so a new verb needs its own branch there.
constexpr Verb kVerbs[] = {
    {"down", 2, "FRAME down X Y"},
    {"move", 2, "FRAME move X Y"},
    {"up", 0, "FRAME up"},
    {"key", 1, "FRAME key NAME"},
};

// The cast matters: isspace is undefined for negative values, which a non-ASCII byte gives where
// char is signed. '\r' counts as space, so Windows line ends do no harm.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const Verb* FindVerb(std::string_view word) {
    for (const Verb& verb : kVerbs) {
        if (EqualsIgnoreCase(word, verb.name)) return &verb;
    }
    return nullptr;
}

std::string_view StripComment(std::string_view line) {
    // Without a '#', find gives npos and substr keeps the whole line.
    return line.substr(0, line.find('#'));
}

// The words are views into the line, so the script text must outlive them.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string JoinWords(const std::vector<std::string_view>& words) {
    std::string joined;
    for (std::string_view word : words) {
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    return joined;
}

// Plain decimals only ("0.25", ".5", "1"). Written by hand rather than with strtod so a
// script reads the same under any C locale, and because libc++ has no floating-point
// from_chars yet.
std::optional<double> ParseDecimal(std::string_view word) {
    const bool negative = !word.empty() && word[0] == '-';
    std::size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
    const std::size_t digitsStart = i;
    double whole = 0.0;
    for (; i < word.size() && IsDigit(word[i]); ++i) whole = whole * 10.0 + (word[i] - '0');
    std::size_t digitCount = i - digitsStart;
    if (i < word.size() && word[i] == '.') ++i;
    double fraction = 0.0;
    double scale = 1.0;
    // A skipped digit still advances i and digitCount, so the check for leftover characters below
    // holds for long fractions too.
    for (; i < word.size() && IsDigit(word[i]); ++i, ++digitCount) {
        // Digits past double precision change nothing, and would overflow the scale.
        if (scale >= 1e17) continue;
        fraction = fraction * 10.0 + (word[i] - '0');
        scale *= 10.0;
    }
    // Rejects words without a digit ("-", ".") and words with something left over: "1e3" stops at
    // the 'e'.
    if (digitCount == 0 || i != word.size()) return std::nullopt;
    // "0.25" arrives here as whole 0, fraction 25 and scale 100.
    const double value = whole + fraction / scale;
    return negative ? -value : value;
}

class ScriptParser {
public:
    explicit ScriptParser(std::string_view fileName) : fileName_(fileName) {}

    ScriptedInput::Result Run(std::string_view text) {
        std::size_t start = 0;
        // With <=, empty text or a final newline yields one last empty line, which ParseLine
        // accepts.
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            ++lineNumber_;
            if (!ParseLine(text.substr(start, end - start))) return {std::nullopt, error_};
            start = end + 1;
        }
        // Moves the input out, so a parser is good for one Run.
        return {std::move(input_), {}};
    }

private:
    bool ParseLine(std::string_view line) {
        const std::vector<std::string_view> words = SplitWords(StripComment(line));
        if (words.empty()) return true;
        // "down 0.5 0.5" is far more likely a forgotten frame than an unknown number.
        if (const Verb* verb = FindVerb(words[0])) return FailUsage(*verb, words);
        int frame = 0;
        if (!ParseFrame(words[0], frame)) return false;
        if (words.size() < 2) return Fail(Concat("expected a verb (down, move, up or key) after frame ", frame));
        const Verb* verb = FindVerb(words[1]);
        if (!verb) return Fail(Concat("unknown verb '", ClippedText(words[1]), "', expected down, move, up or key"));
        if (words.size() - 2 != verb->argumentCount) return FailUsage(*verb, words);
        // Equal frames pass and keep their file order. An "up" takes the position of the line
        // before it, which is only right when lines run in time order.
        if (frame < lastFrame_) {
            return Fail(Concat("frame ", frame, " comes after frame ", lastFrame_, "; lines must be in frame order"));
        }
        lastFrame_ = frame;
        return AddEvent(frame, verb->name, words);
    }

    // The word is never empty, as SplitWords yields none. A number too big for int skips the first
    // check so that it is reported as too large, not as no number; the sign is tested before the
    // size, so a huge negative one is called negative.
    bool ParseFrame(std::string_view word, int& frame) {
        const char* end = word.data() + word.size();
        const auto [stop, error] = std::from_chars(word.data(), end, frame);
        const bool fits = error != std::errc::result_out_of_range;
        if (fits && (error != std::errc() || stop != end)) {
            return Fail(Concat("expected a frame number, got '", ClippedText(word), "'"));
        }
        if (word[0] == '-') return Fail(Concat("frame must be non-negative, got ", ClippedText(word)));
        if (!fits || frame > kMaxFrame) {
            return Fail(Concat("frame ", ClippedText(word), " is too large: a run lasts at most ", kMaxFrame,
                               " frames (24 hours at 60 frames a second)"));
        }
        return true;
    }

    // ParseLine has already matched the word count to the verb, so the indexing below stays in
    // range.
    bool AddEvent(int frame, std::string_view verb, const std::vector<std::string_view>& words) {
        if (verb == "up") {
            input_.PushAt(frame, InputEvent::PointerUp(lastPosition_));
            return true;
        }
        if (verb == "key") return AddKeyTap(frame, words[2]);
        glm::vec2 position;
        if (!ParseCoordinate(words[2], "X", position.x) || !ParseCoordinate(words[3], "Y", position.y)) return false;
        lastPosition_ = position;
        const bool down = verb == "down";
        input_.PushAt(frame, down ? InputEvent::PointerDown(position) : InputEvent::PointerMove(position));
        return true;
    }

    bool AddKeyTap(int frame, std::string_view name) {
        const std::optional<Key> key = KeyFromName(name);
        if (!key) return Fail(Concat("unknown key '", ClippedText(name), "', expected one of ", KeyList()));
        input_.PushAt(frame, InputEvent::KeyDown(*key));
        // The tap is held for one frame. With "10 key R" and "11 key R", frame 11 gets the release
        // before the new press, so both count as presses.
        input_.PushAt(frame + 1, InputEvent::KeyUp(*key));
        return true;
    }

    bool ParseCoordinate(std::string_view word, std::string_view axis, float& into) {
        const std::optional<double> value = ParseDecimal(word);
        if (!value) return Fail(Concat(axis, " is not a number: '", ClippedText(word), "'"));
        if (*value < 0.0 || *value > 1.0) return Fail(Concat(axis, " must be between 0 and 1, got ", ClippedText(word)));
        into = static_cast<float>(*value);
        return true;
    }

    static std::string KeyList() {
        std::string list;
        for (std::size_t i = 0; i < kKeyCount; ++i) {
            if (i > 0) list += ", ";
            list += KeyName(static_cast<Key>(i));
        }
        return list;
    }

    bool FailUsage(const Verb& verb, const std::vector<std::string_view>& words) {
        return Fail(Concat("expected '", verb.usage, "', got '", ClippedText(JoinWords(words), 120), "'"));
    }

    // Returns false so that callers can fail and return in one statement.
    bool Fail(std::string_view message) {
        error_ = Concat(fileName_, ":", lineNumber_, ": ", message);
        return false;
    }

    std::string fileName_;
    int lineNumber_ = 0;
    // Zero is the lowest frame ParseFrame accepts, so the first event is never out of order.
    int lastFrame_ = 0;
    glm::vec2 lastPosition_{0.0f};
    std::string error_;
    ScriptedInput input_;
};

}  // namespace

ScriptedInput::Result ScriptedInput::Parse(std::string_view text, std::string_view fileName) {
    return ScriptParser(fileName).Run(text);
}

ScriptedInput::Result ScriptedInput::Load(const std::filesystem::path& path) {
    std::string text;
    std::string error;
    if (!ReadBoundedFile(path, kMaxScriptBytes, &text, &error)) {
        return {std::nullopt, Concat("cannot read the input script ", error)};
    }
    return Parse(text, path.string());
}

void ScriptedInput::Poll(int frame, glm::vec2 screenSize, InputState& into) {
    // Uses find because operator[] would add an empty entry for each polled frame and push
    // LastFrame up.
    const auto found = events_.find(frame);
    if (found == events_.end()) return;
    // Works on a copy: the stored events must stay fractions. On a 1080 by 1920 screen, (0.5,
    // 0.25) becomes (540, 480).
    for (InputEvent event : found->second) {
        event.position *= screenSize;
        into.Push(event);
    }
}

// Pointer positions are expected as fractions of the screen, since Poll multiplies them by its
// size.
void ScriptedInput::PushAt(int frame, InputEvent event) {
    if (frame < 0) {
        Log::Warning(Concat("scripted input: dropped an event for frame ", frame, "; frames start at 0"));
        return;
    }
    events_[frame].push_back(event);
}

// Relies on events_ being ordered by frame. A script of just "10 key R" gives 11, because of the
// release.
int ScriptedInput::LastFrame() const { return events_.empty() ? -1 : events_.rbegin()->first; }

}  // namespace platform
