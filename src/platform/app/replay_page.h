#pragma once
// Replays on the page (web build only, replay_page_web.cpp and replay_page_web.js):
// - window.stairrun.replay() gives the run so far as a replay file (a Uint8Array, ending with
//   the result as it stands) and, when the address asked for ?record, offers it for download;
// - "?replay=URL" plays the replay at URL back, and window.stairrun.replayResult() tells, once
//   it has played out, whether it ended as the recorded run did (null until then);
// - an error nothing caught writes a crash report (crash_report.h) into the page's data
//   folder, prints it on the console and offers the report and the replay for download.
#include <string>

#include "platform/app/command_line.h"
#include "platform/app/prepared_game.h"

namespace platform {

// Before the game is prepared: fetches ?replay's file into the page's file system and points
// the options at it. False, with the message in *error, when it cannot be fetched.
bool FetchPageReplay(CommandLine& options, std::string& error);

// Once the game is prepared: publishes the hook's replay functions and watches for failures.
void InstallPageReplay(PreparedGame& game);

// A failure the page's loop caught: the crash report is written and offered.
void ReportPageFailure(const std::string& message);

}  // namespace platform
