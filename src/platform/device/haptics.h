#pragma once
// Haptic feedback: the typed haptics a phone's motor plays, and the plain vibration.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class HapticType { Selection, Success, LightImpact, MediumImpact, HeavyImpact };

// "selection", "success", "light impact", "medium impact", "heavy impact".
const char* HapticTypeName(HapticType type);
// What the plain vibration is called in logs and recordings.
inline constexpr const char* kPlainVibrationName = "vibration";

// How a phone's browser plays each haptic through navigator.vibrate, in milliseconds: on for
// the first, then off and on in turn. The typed haptics are taps that grow with their weight;
// success is two taps, the second firmer.
std::vector<int> VibrationPattern(HapticType type);
// The plain vibration: one long buzz, as a phone's default vibration is. [Units: ms]
inline constexpr int kPlainVibrationMs = 400;

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    // A haptic of this type only: a device without it plays nothing rather than a vibration.
    virtual void Play(HapticType type) = 0;
    // The device's plain vibration.
    virtual void Vibrate() = 0;
};

// Desktops have no haptic motor: each haptic becomes a debug log line.
class LogHaptics final : public HapticsBackend {
public:
    void Play(HapticType type) override;
    void Vibrate() override;
};

// Keeps what was played, in order, with the engine frame it was played in (-1 before the
// first frame or without an engine), for tests to read back.
class RecordingHaptics final : public HapticsBackend {
public:
    struct Played {
        std::string what;  // a HapticTypeName or kPlainVibrationName
        int64_t frame;
    };

    void Play(HapticType type) override;
    void Vibrate() override;

    const std::vector<Played>& played() const { return played_; }
    // Just the names, in order.
    std::vector<std::string> names() const;
    void Clear() { played_.clear(); }

private:
    void Record(const char* what);
    std::vector<Played> played_;
};

}  // namespace platform
