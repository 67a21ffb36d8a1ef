// The browser build's entry: the page address's query stands in for the command line
// ("?seed=7&level=3&autoplay"), saved data lives in /data (browser storage behind it), the
// content and fonts come packed with the page, and the browser's frames drive the loop.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include <emscripten.h>

#include "platform/app/command_line.h"
#include "platform/app/page_js.h"
#include "platform/app/page_loop.h"
#include "platform/app/page_report.h"
#include "platform/app/prepared_game.h"
#include "platform/app/replay_page.h"
#include "platform/device/device.h"

namespace {

constexpr const char* kPageDataFolder = "/data";

std::string PageQuery() {
    char* query = stairrun_page_query();
    std::string text = query ? query : "";
    std::free(query);
    return text;
}

void InstallPageDeviceBackends(const std::filesystem::path&, bool) { platform::InstallWebDeviceBackends(); }

// The page's options, or an error shown on the page.
bool PageOptions(platform::CommandLine& options) {
    const platform::PageArguments arguments = platform::PageArgumentsFromQuery(PageQuery());
    std::string error = arguments.error;
    if (error.empty()) {
        const platform::CommandLineResult parsed = platform::ParseCommandLine(arguments.args);
        error = parsed.error;
        options = parsed.options;
    }
    if (error.empty() && !platform::FetchPageReplay(options, error)) {
        stairrun_page_failed(("The replay did not load: " + error).c_str());
        return false;
    }
    if (error.empty()) return true;
    stairrun_page_failed(("The page address is not right: " + error).c_str());
    return false;
}

// The game's start runs as several browser tasks, not one: a phone's browser does nothing else
// while one runs (no painting, no input). Each step hands on to the next through a zero-delay
// timeout.
void Fail(const std::string& what) { stairrun_page_failed(("The game did not start: " + what).c_str()); }

void StartFrames(void* prepared) {
    const platform::PageStep step("context");
    auto* game = static_cast<platform::PreparedGame*>(prepared);
    if (!platform::StartPageLoop(game)) Fail("the page's frames did not start (the console says why).");
}

// One step of the start, measured: false, with the failure shown on the page, when the step
// gives a status or throws.
bool RunStep(platform::PreparedGame& game, const char* name, std::optional<int> (platform::PreparedGame::*step)(),
             const char* failure) {
    const platform::PageStep measure(name);
    try {
        if (!(game.*step)()) return true;
        Fail(failure);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    return false;
}

void LoadContent(void* prepared) {
    auto* game = static_cast<platform::PreparedGame*>(prepared);
    if (!RunStep(*game, "content", &platform::PreparedGame::LoadContent, "its content did not load (the console says why).")) {
        return;
    }
    platform::InstallPageReplay(*game);
    emscripten_async_call(&StartFrames, game, 0);
}

void ReadContentFiles(void* prepared) {
    auto* game = static_cast<platform::PreparedGame*>(prepared);
    if (!RunStep(*game, "content files", &platform::PreparedGame::ReadContentFiles, "its content did not load.")) return;
    emscripten_async_call(&LoadContent, game, 0);
}

void PrepareEngine(void* prepared) {
    auto* game = static_cast<platform::PreparedGame*>(prepared);
    if (!RunStep(*game, "engine", &platform::PreparedGame::PrepareEngine, "its input did not load (the console says why).")) {
        return;
    }
    emscripten_async_call(&ReadContentFiles, game, 0);
}

// The devices: the sound output's start is slow on a first visit.
void PrepareDevices(void* prepared) {
    auto* game = static_cast<platform::PreparedGame*>(prepared);
    if (!RunStep(*game, "devices", &platform::PreparedGame::PrepareDevices, "its devices did not start.")) return;
    emscripten_async_call(&PrepareEngine, game, 0);
}

}  // namespace

int main() {
    const platform::PageStep step("preparing");
    platform::CommandLine options;
    if (!PageOptions(options)) return 2;
    options.dataDir = kPageDataFolder;
    // The page runs until it is closed, so the game is never freed.
    auto* game = new platform::PreparedGame(options, STAIRRUN_SOURCE_CONTENT_DIR, InstallPageDeviceBackends);
    try {
        if (const std::optional<int> status = game->PrepareSavedData()) {
            if (!game->replayRefusal().empty()) {
                stairrun_page_failed(("This run is not played here: " + game->replayRefusal() + ".").c_str());
            } else {
                Fail("its replay or saved data did not load (the console says why).");
            }
            return *status;
        }
    } catch (const std::exception& e) {
        Fail(e.what());
        return 1;
    }
    emscripten_async_call(&PrepareDevices, game, 0);
    return 0;
}
