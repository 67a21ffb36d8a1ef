#pragma once
namespace platform {
// Parses the command line, picks the backends and runs the game; returns the exit status.
int RunApp(int argc, char** argv);
}  // namespace platform
