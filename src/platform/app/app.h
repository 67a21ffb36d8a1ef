#pragma once
// The game's entry: parses the command line, opens saved data, picks the backends and runs
// the frame loop. Returns the process exit status (2 for a bad command line).
namespace platform {

int RunApp(int argc, char** argv);

}  // namespace platform
