// The game's command line: any list of arguments is either accepted with every value inside
// its stated range, or refused with a message short enough to read, never both or neither.
// The input's NUL bytes separate the arguments.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/app/command_line.h"

namespace {

constexpr size_t kMaxArguments = 64;
// What a refusal may take of the screen: a flag name and a clipped copy of the bad value.
constexpr size_t kMaxErrorLength = 512;

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> args;
    size_t start = 0;
    while (start <= text.size() && args.size() < kMaxArguments) {
        const size_t end = std::min(text.find('\0', start), text.size());
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

void CheckAccepted(const platform::CommandLine& o) {
    if (o.width < 16 || o.width > 16384 || o.height < 16 || o.height > 16384) fuzz::Broken("size out of range");
    if (o.frames && *o.frames <= 0) fuzz::Broken("frames accepted at " + std::to_string(*o.frames));
    if (o.seconds && !(*o.seconds > 0 && *o.seconds <= 86400)) fuzz::Broken("seconds out of range");
    if (o.level && (*o.level < 1 || *o.level > 1000000)) fuzz::Broken("level accepted at " + std::to_string(*o.level));
    if (o.autoplay && o.inputScript) fuzz::Broken("--autoplay and --input both accepted");
    if (o.autoplayLevels < 0) fuzz::Broken("negative --levels accepted");
    if (o.frames && o.seconds) fuzz::Broken("--frames and --seconds both accepted");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::CommandLineResult result = platform::ParseCommandLine(SplitArguments(fuzz::AsText(data, size)));
    if (result.ok()) {
        CheckAccepted(result.options);
    } else if (result.error.size() > kMaxErrorLength) {
        fuzz::Broken("an error of " + std::to_string(result.error.size()) + " characters");
    }
    return 0;
}
