#pragma once
// Player input as the game sees it: backends and scripts push raw events whenever they
// arrive, and once per frame they are folded into one snapshot. Every system then reads
// the same snapshot, so a tap can never be "pressed" for the camera and "not pressed" for
// the runner within one frame.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

enum class Key { R, Escape, Space, Enter, Left, Right, Up, Down, Count };

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// The names used in scripts and settings, e.g. "Escape". "?" for a value outside the enum.
const char* KeyName(Key key);
// Case-insensitive inverse of KeyName; Key::Count is not a key and has no name.
std::optional<Key> KeyFromName(std::string_view name);

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };

    Type type = Type::PointerMove;
    // Screen pixels, origin bottom-left. Only pointer events use it.
    glm::vec2 position{0.0f};
    // Only key events use it.
    Key key = Key::Count;

    static InputEvent PointerDown(glm::vec2 position) { return {Type::PointerDown, position, Key::Count}; }
    static InputEvent PointerMove(glm::vec2 position) { return {Type::PointerMove, position, Key::Count}; }
    static InputEvent PointerUp(glm::vec2 position) { return {Type::PointerUp, position, Key::Count}; }
    static InputEvent KeyDown(Key key) { return {Type::KeyDown, glm::vec2(0.0f), key}; }
    static InputEvent KeyUp(Key key) { return {Type::KeyUp, glm::vec2(0.0f), key}; }
};

// One frame's view of the input. "Pressed"/"released" mean it happened during this
// frame's events; "held" is the state after all of them.
struct InputSnapshot {
    bool pointerPressed = false;
    bool pointerHeld = false;
    bool pointerReleased = false;
    // Last known position in pixels; kept after release so a swipe can be measured from
    // where the finger left the glass.
    glm::vec2 pointerPosition{0.0f};

    bool KeyPressed(Key key) const;
    bool KeyHeld(Key key) const;

private:
    friend class InputState;
    std::array<bool, kKeyCount> keysPressed_{};
    std::array<bool, kKeyCount> keysHeld_{};
};

class InputState {
public:
    // Queues an event for the next BeginFrame; nothing the frame reads changes yet.
    void Push(const InputEvent& event);
    // Applies the queued events in arrival order and returns the new frame's snapshot.
    const InputSnapshot& BeginFrame();
    const InputSnapshot& Current() const { return current_; }
    // The events queued for the next BeginFrame, in arrival order: what a recorder keeps.
    const std::vector<InputEvent>& pending() const { return pending_; }
    // Drops the queued events for these instead: a replay's frame brings its own.
    void ReplacePending(const std::vector<InputEvent>& events) { pending_ = events; }

private:
    void Apply(const InputEvent& event);
    void ApplyPointerDown(glm::vec2 position);
    void ApplyPointerUp(glm::vec2 position);
    void ApplyKeyDown(Key key);
    void ApplyKeyUp(Key key);

    std::vector<InputEvent> pending_;
    InputSnapshot current_;
};

// Window backends and scripts: called once before each frame's BeginFrame.
class InputSource {
public:
    virtual ~InputSource();
    // screenSize is in pixels, so sources that think in viewport units can convert.
    virtual void Poll(int frame, glm::vec2 screenSize, InputState& into) = 0;
    // True once the source has nothing more to do (a bot that has played the levels it was
    // asked for), so a run it drives may end.
    virtual bool Finished() const { return false; }

protected:
    // Copyable only as part of a concrete source, never sliced through the base.
    InputSource() = default;
    InputSource(const InputSource&) = default;
    InputSource(InputSource&&) = default;
    InputSource& operator=(const InputSource&) = default;
    InputSource& operator=(InputSource&&) = default;
};

}  // namespace platform
