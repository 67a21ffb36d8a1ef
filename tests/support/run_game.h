#pragma once
// Runs the game binary as a child process and collects what it prints.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace test {

struct GameRun {
    int status = -1;  // the exit status, -1 when the process did not exit normally
    std::string out;  // standard output and error, in order
};

// `environment` is put before the command (e.g. "SDL_VIDEODRIVER=offscreen").
inline GameRun RunGame(const std::string& arguments, const std::string& environment = "") {
    const std::string command = environment + " " + STAIRRUN_BINARY + " " + arguments + " 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace test
