// Text and files of the utility class.
#include <cmath>
#include <cstdio>
#include <system_error>

#include "platform/core/log.h"
#include "util/A.h"

std::string A::TimeStr(float time) {
    if (!std::isfinite(time)) return "00:00";
    const double whole = std::floor(static_cast<double>(time));
    // A clock of minutes and seconds shows where the time stands within its hour; hours and
    // days are dropped, for negative times too.
    const double withinHour = std::fmod(std::fabs(whole), 3600.0);
    const int minutes = static_cast<int>(withinHour / 60);
    const int seconds = static_cast<int>(withinHour) % 60;
    char text[16];
    std::snprintf(text, sizeof text, "%s%02d:%02d", whole < 0 ? "-" : "", minutes, seconds);
    return text;
}

bool A::CreateDirectory(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return true;
    std::filesystem::create_directories(path, error);
    if (error) {
        platform::Log::Warning(platform::Concat("CreateDirectory: cannot make the folder ", path.string(), ": ",
                                                error.message()));
        return false;
    }
    return true;
}
