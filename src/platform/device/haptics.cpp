/*
 * Turns haptic types into names and vibration patterns, and implements two backends that write
 * text and drive no motor. LogHaptics sends the name to the debug log; RecordingHaptics passes it
 * to Record, which adds the frame and appends it to played_, from which names() copies the texts
 * in the same order.
 */
#include "platform/device/haptics.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {

const char* HapticTypeName(HapticType type) {
    switch (type) {
        case HapticType::Selection: return "selection";
        case HapticType::Success: return "success";
        case HapticType::LightImpact: return "light impact";
        case HapticType::MediumImpact: return "medium impact";
        case HapticType::HeavyImpact: return "heavy impact";
    }
    // Reached only by a value outside the enum, so callers still get a printable string.
    return "unknown haptic";
}

std::vector<int> VibrationPattern(HapticType type) {
    switch (type) {
        case HapticType::Selection: return {10};
        case HapticType::LightImpact: return {15};
        case HapticType::MediumImpact: return {25};
        case HapticType::HeavyImpact: return {40};
        // 20 ms on, 80 ms off, 40 ms on: 140 ms in all.
        case HapticType::Success: return {20, 80, 40};
    }
    return {};
}

void LogHaptics::Play(HapticType type) { Log::Debug(Concat("haptic: ", HapticTypeName(type))); }

void LogHaptics::Vibrate() { Log::Debug(Concat("haptic: ", kPlainVibrationName)); }

void RecordingHaptics::Play(HapticType type) { Record(HapticTypeName(type)); }

void RecordingHaptics::Vibrate() { Record(kPlainVibrationName); }

void RecordingHaptics::Record(const char* what) {
    const int64_t frame = Engine::HasCurrent() ? Engine::Current().time().frameCount() : -1;
    played_.push_back({what, frame});
}

std::vector<std::string> RecordingHaptics::names() const {
    std::vector<std::string> names;
    names.reserve(played_.size());
    for (const Played& p : played_) names.push_back(p.what);
    return names;
}

}  // namespace platform
