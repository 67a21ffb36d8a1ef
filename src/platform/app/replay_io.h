#pragma once
// The replay's part of a native run's start and end: printing a replay as text, saving the
// recording (--record), and telling whether a replay ended as its recorded run did.
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/app/prepared_game.h"

namespace platform {

// --replay-dump: 0 after printing the replay; 1 with a message when it cannot be read.
int PrintReplay(const std::filesystem::path& file);

// After the run's last frame, given its result line: saves the recording when --record asked
// for it, and compares a replay's result with the recorded one (on standard error). The exit
// status: 1 when the recording could not be saved or the replay ended differently, else 0.
int FinishReplay(PreparedGame& game, const nlohmann::json& result);

// A window's pace for playing `replay`: each frame lasts as long as it did when recorded.
std::function<double(int frame)> RecordedPace(const Replay& replay);

}  // namespace platform
