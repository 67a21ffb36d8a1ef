// The browser build's entry: the page address's query stands in for the command line
// ("?seed=7&level=3&autoplay"), saved data lives in /data (browser storage behind it), the
// content and fonts come packed with the page, and the browser's frames drive the loop.
#include <cstdlib>
#include <iostream>
#include <string>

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

}  // namespace

int main() {
    platform::CommandLine options;
    if (!PageOptions(options)) return 2;
    options.dataDir = kPageDataFolder;
    // The page runs until it is closed, so the game is never freed.
    auto* game = new platform::PreparedGame(options, STAIRRUN_SOURCE_CONTENT_DIR, InstallPageDeviceBackends);
    try {
        if (const std::optional<int> status = game->Prepare()) {
            stairrun_page_failed("The game did not start: its content or saved data did not load (the console says why).");
            return *status;
        }
    } catch (const std::exception& e) {
        stairrun_page_failed((std::string("The game did not start: ") + e.what()).c_str());
        return 1;
    }
    platform::InstallPageReplay(*game);
    return platform::StartPageLoop(game) ? 0 : 1;
}
