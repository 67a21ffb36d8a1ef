#pragma once
// Input read from a text file, for headless runs, replays and tests. One event per line:
//
//   FRAME down X Y     pointer goes down at X, Y
//   FRAME move X Y     pointer moves to X, Y
//   FRAME up           pointer goes up where it last was
//   FRAME key NAME     key tapped: down on FRAME, up on FRAME + 1
//
// X and Y are viewport units (0..1, origin bottom-left) so one script drives any screen
// size. '#' starts a comment; words are case-insensitive; frames must not go backwards.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"

namespace platform {

struct ScriptedInputResult;

class ScriptedInput final : public InputSource {
public:
    using Result = ScriptedInputResult;

    // fileName only labels error messages ("input.txt:7: ...").
    static Result Parse(std::string_view text, std::string_view fileName);
    static Result Load(const std::filesystem::path& path);

    // Pushes the events scheduled for exactly this frame, converted to pixels.
    void Poll(int frame, glm::vec2 screenSize, InputState& into) override;

    // Schedules an event with its position in viewport units, like a script line would.
    // Events of one frame are delivered in the order they were pushed.
    void PushAt(int frame, InputEvent event);

    // The last frame that has an event (a key's release included), -1 when there are none,
    // so a headless run knows when the script has played out.
    int LastFrame() const;

private:
    std::map<int, std::vector<InputEvent>> events_;
};

// Either the parsed input or a message naming the file and line; never both.
struct ScriptedInputResult {
    std::optional<ScriptedInput> input;
    std::string error;

    bool Ok() const { return input.has_value(); }
};

}  // namespace platform
