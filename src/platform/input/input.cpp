#include "platform/input/input.h"

#include "platform/input/ascii.h"

namespace platform {
namespace {

using input_detail::EqualsIgnoreCase;

constexpr std::array<const char*, kKeyCount> kKeyNames = {
    "R", "Escape", "Space", "Enter", "Left", "Right", "Up", "Down",
};

// Backends translate platform key codes; a code they could not map must not index out of
// the snapshot's tables.
std::optional<std::size_t> KeyIndex(Key key) {
    const auto index = static_cast<std::size_t>(key);
    if (index >= kKeyCount) return std::nullopt;
    return index;
}

}  // namespace

const char* KeyName(Key key) {
    const auto index = KeyIndex(key);
    return index ? kKeyNames[*index] : "?";
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        if (EqualsIgnoreCase(name, kKeyNames[i])) return static_cast<Key>(i);
    }
    return std::nullopt;
}

bool InputSnapshot::KeyPressed(Key key) const {
    const auto index = KeyIndex(key);
    return index && keysPressed_[*index];
}

bool InputSnapshot::KeyHeld(Key key) const {
    const auto index = KeyIndex(key);
    return index && keysHeld_[*index];
}

void InputState::Push(const InputEvent& event) { pending_.push_back(event); }

const InputSnapshot& InputState::BeginFrame() {
    current_.pointerPressed = false;
    current_.pointerReleased = false;
    current_.keysPressed_.fill(false);
    for (const InputEvent& event : pending_) Apply(event);
    pending_.clear();
    return current_;
}

void InputState::Apply(const InputEvent& event) {
    switch (event.type) {
        case InputEvent::Type::PointerDown: ApplyPointerDown(event.position); break;
        case InputEvent::Type::PointerMove: current_.pointerPosition = event.position; break;
        case InputEvent::Type::PointerUp: ApplyPointerUp(event.position); break;
        case InputEvent::Type::KeyDown: ApplyKeyDown(event.key); break;
        case InputEvent::Type::KeyUp: ApplyKeyUp(event.key); break;
    }
}

// A second down while held is a backend hiccup (or a second finger we do not track);
// counting it would fire a jump twice for one touch.
void InputState::ApplyPointerDown(glm::vec2 position) {
    current_.pointerPosition = position;
    if (current_.pointerHeld) return;
    current_.pointerHeld = true;
    current_.pointerPressed = true;
}

// An up we never saw go down (the touch began before the app had focus) is not a release
// of anything the game knows about, and its position is not trustworthy either.
void InputState::ApplyPointerUp(glm::vec2 position) {
    if (!current_.pointerHeld) return;
    current_.pointerPosition = position;
    current_.pointerHeld = false;
    current_.pointerReleased = true;
}

// Key auto-repeat arrives as more downs; only the first one is a press.
void InputState::ApplyKeyDown(Key key) {
    const auto index = KeyIndex(key);
    if (!index || current_.keysHeld_[*index]) return;
    current_.keysHeld_[*index] = true;
    current_.keysPressed_[*index] = true;
}

void InputState::ApplyKeyUp(Key key) {
    const auto index = KeyIndex(key);
    if (index) current_.keysHeld_[*index] = false;
}

InputSource::~InputSource() = default;

}  // namespace platform
