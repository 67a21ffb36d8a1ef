/*
 * Gathers a run's figures into one JSON object: the engine's counters and times first, then the
 * registered report fields.
 */
#include "platform/app/run_result.h"

#include "platform/app/run_report.h"
#include "platform/audio/recording_audio.h"
#include "platform/device/device.h"

namespace platform {
namespace {

// The sounds a headless run started, by name.
nlohmann::json SoundCounts() {
    // Set to an object explicitly, so a run without counts yields {} and not null.
    nlohmann::json counts = nlohmann::json::object();
    if (const RecordingAudio* recording = InstalledRecordingAudio()) {
        for (const auto& [name, count] : recording->counts()) counts[name] = count;
    }
    return counts;
}

}  // namespace

nlohmann::json RunResult(Engine& engine, uint64_t seed, double wallSeconds) {
    nlohmann::json result = {{"frames", engine.time().frameCount() + 1},
                             {"seconds", engine.time().time()},
                             {"wall_seconds", wallSeconds},
                             {"seed", seed},
                             {"objects", engine.scene().objectCount()},
                             {"scene_loads", engine.sceneLoadCount()},
                             {"sounds", SoundCounts()}};
    // The callbacks run now, not at registration, so they report the state at this moment. A field
    // named like a built-in one replaces its value.
    for (const auto& [name, field] : RunReport::fields()) result[name] = field();
    return result;
}

}  // namespace platform
