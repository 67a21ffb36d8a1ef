/*
 * Drops messages below a minimum level and hands the rest to one process-wide sink. Both settings
 * are function-local statics, built on first use, so a static initialiser in another source file
 * can already log.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace platform {
namespace {

LogSink& CurrentSink() {
    static LogSink sink = &Log::StderrSink;
    return sink;
}

LogLevel& CurrentMinimum() {
    static LogLevel level = LogLevel::Info;
    return level;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

LogSink Log::SetSink(LogSink sink) {
    LogSink previous = std::move(CurrentSink());
    // An empty sink selects standard error again, so Write has something to call.
    CurrentSink() = sink ? std::move(sink) : LogSink(&Log::StderrSink);
    return previous;
}

void Log::SetMinimumLevel(LogLevel level) { CurrentMinimum() = level; }
LogLevel Log::MinimumLevel() { return CurrentMinimum(); }

void Log::Write(LogLevel level, std::string_view message) {
    if (level < CurrentMinimum()) return;
    CurrentSink()(level, message);
}

void Log::StderrSink(LogLevel level, std::string_view message) {
    // A string_view need not end in a zero byte, so its length is passed along.
    std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
}

}  // namespace platform
