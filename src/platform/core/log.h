#pragma once
// Logging: levels and one process-wide sink. Tests install a capturing sink to assert on
// messages and to mute the ones they expect.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view message)>;

class Log {
public:
    // Replaces the sink; returns the previous one so a scope can restore it.
    static LogSink SetSink(LogSink sink);
    // Messages below this level are dropped before they reach the sink.
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();
    static void Write(LogLevel level, std::string_view message);

    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    // The default sink: "level: message" on standard error.
    static void StderrSink(LogLevel level, std::string_view message);
};

// Builds a message from streamable parts: Log::Error(Concat("file ", path, " line ", n)).
template <class... Parts>
std::string Concat(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

}  // namespace platform
