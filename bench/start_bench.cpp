// How long the game takes to start: the real binary launched as a fresh process, timed from
// just before it is started to the moment its first frame is done, the way a player (or the
// peer engine's benchmark, from a shell's timestamp before exec) sees it. Also the content
// fingerprint every run takes at its start for its recording.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/content_hash.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Launch {
    double toResultSeconds = 0;  // from just before the spawn to the result line read back
    nlohmann::json result;       // the run's result line
};

// The binary to launch: this build's, or another one named by STAIRRUN_START_BINARY (a saved
// build to compare with, run interleaved in the same sitting).
std::string Binary() {
    const char* other = std::getenv("STAIRRUN_START_BINARY");
    return other && *other ? other : STAIRRUN_BINARY;
}

std::filesystem::path ScratchFolder() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("start-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> all(extra);
    for (char** e = environ; *e; ++e) all.emplace_back(*e);
    return all;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

bool HasWholeResultLine(const std::string& output) {
    const size_t at = output.rfind("result ");
    return at != std::string::npos && output.find('\n', at) != std::string::npos;
}

// Runs the game once and reads its standard output until the result line; a one-frame run
// prints it as soon as its frame is done. The error output goes to /dev/null.
bool LaunchOnce(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment, Launch& out) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string binary = Binary();
    arguments.insert(arguments.begin(), binary);
    std::vector<std::string> environment = Environment(extraEnvironment);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    const Clock::time_point spawned = Clock::now();
    pid_t child = 0;
    const int failed = posix_spawn(&child, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n = 0;
    // Up to the end of the result line: a long line may come in more than one read.
    while (!failed && !HasWholeResultLine(output) && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(n));
    }
    out.toResultSeconds = std::chrono::duration<double>(Clock::now() - spawned).count();
    while (!failed && read(pipeEnds[0], buffer, sizeof buffer) > 0) {
    }
    close(pipeEnds[0]);
    int status = 0;
    if (!failed) waitpid(child, &status, 0);
    const size_t at = output.rfind("result ");
    if (failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) return false;
    out.result = nlohmann::json::parse(output.substr(at + 7), nullptr, false);
    return !out.result.is_discarded();
}

// Headless, one frame: process start, dynamic linking, saved data, content, the scene and the
// first frame (which builds and bakes the level).
void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
    const std::filesystem::path data = ScratchFolder();
    const std::vector<std::string> arguments{"--headless", "--frames", "1", "--seed", "1", "--data-dir", data.string()};
    Launch launch;
    if (!LaunchOnce(arguments, {}, launch)) state.SkipWithError("the game did not run");  // the saved data exists from here on
    for (auto _ : state) {
        if (!LaunchOnce(arguments, {}, launch)) {
            state.SkipWithError("the game did not run");
            break;
        }
        state.SetIterationTime(launch.toResultSeconds);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// A process that keeps one CPU busy until it is killed: the rest of a loaded machine, where
// the game gets its CPU in time slices.
class BusyNeighbour {
public:
    BusyNeighbour() {
        pid_ = fork();
        if (pid_ == 0) {
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1;
        }
    }
    ~BusyNeighbour() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// The headless start on one CPU shared with a CPU-bound process: the game, and everything it
// starts, may use only the first CPU this benchmark may run on, and the load runs there too.
void BM_HeadlessStartToFirstFrameBesideLoad(benchmark::State& state) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        state.SkipWithError("the CPUs this process may use are unknown");
        return;
    }
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    sched_setaffinity(0, sizeof one, &one);  // inherited by the load and the game
    const std::filesystem::path data = ScratchFolder();
    const std::vector<std::string> arguments{"--headless", "--frames", "1", "--seed", "1", "--data-dir", data.string()};
    Launch launch;
    if (!LaunchOnce(arguments, {}, launch)) state.SkipWithError("the game did not run");
    {
        BusyNeighbour load;
        if (!load.running()) state.SkipWithError("no load process");
        for (auto _ : state) {
            if (!LaunchOnce(arguments, {}, launch)) {
                state.SkipWithError("the game did not run");
                break;
            }
            state.SetIterationTime(launch.toResultSeconds);
        }
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_HeadlessStartToFirstFrameBesideLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

// A window of 540x960 with SDL's offscreen driver and one frame. The time is the run's own
// first_frame_seconds (from the start of the process to the first picture, before the
// screenshot it then writes); toResult, the launch to the result line, includes that picture.
// coldShaderCache: every launch with an empty shader cache of its own (Mesa's), as on a machine
// that has never run the game; else the cache the machine has, which the runs before fill.
void WindowStart(benchmark::State& state, bool coldShaderCache) {
    const std::filesystem::path data = ScratchFolder();
    const std::filesystem::path shaderCache = data / "shader-cache";
    const std::vector<std::string> arguments{"--frames", "1", "--seed", "1", "--size", "540x960", "--data-dir", data.string(),
                                             "--screenshot", (data / "first.png").string()};
    std::vector<std::string> environment{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    if (coldShaderCache) environment.push_back("MESA_SHADER_CACHE_DIR=" + shaderCache.string());
    Launch launch;
    double toResult = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(shaderCache);
        if (!LaunchOnce(arguments, environment, launch) || !launch.result["first_frame_seconds"].is_number()) {
            state.SkipWithError("no window: the offscreen driver gave no GL context");
            break;
        }
        state.SetIterationTime(launch.result["first_frame_seconds"].get<double>());
        toResult += launch.toResultSeconds;
    }
    state.counters["toResult_ms"] = benchmark::Counter(1000 * toResult, benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(data);
}

void BM_WindowStartToFirstFrame(benchmark::State& state) { WindowStart(state, false); }
BENCHMARK(BM_WindowStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first start on a fresh machine: every shader compiled from scratch by the driver.
void BM_WindowStartToFirstFrameColdShaderCache(benchmark::State& state) { WindowStart(state, true); }
BENCHMARK(BM_WindowStartToFirstFrameColdShaderCache)->UseManualTime()->Unit(benchmark::kMillisecond);

// The fingerprint of the game's content folder that every run's recording carries.
void BM_ContentHash(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::ContentHash(STAIRRUN_SOURCE_CONTENT_DIR, nullptr));
}
BENCHMARK(BM_ContentHash)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
