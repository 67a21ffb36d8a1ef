#pragma once
// Captures log messages for the lifetime of the object, so a test can assert on them and
// keep expected errors out of the test output.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace test {

class LogCapture {
public:
    struct Line {
        platform::LogLevel level;
        std::string message;
    };

    LogCapture() {
        previousLevel_ = platform::Log::MinimumLevel();
        platform::Log::SetMinimumLevel(platform::LogLevel::Debug);
        previous_ = platform::Log::SetSink([this](platform::LogLevel level, std::string_view message) {
            lines_.push_back({level, std::string(message)});
        });
    }
    ~LogCapture() {
        platform::Log::SetSink(std::move(previous_));
        platform::Log::SetMinimumLevel(previousLevel_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }

    // All messages at or above the level, joined by newlines (handy in EXPECT_THAT(..., HasSubstr)).
    std::string Text(platform::LogLevel atLeast = platform::LogLevel::Debug) const {
        std::string text;
        for (const Line& line : lines_) {
            if (line.level < atLeast) continue;
            text += line.message;
            text += '\n';
        }
        return text;
    }
    bool Contains(const std::string& needle, platform::LogLevel atLeast = platform::LogLevel::Debug) const {
        return Text(atLeast).find(needle) != std::string::npos;
    }

private:
    std::vector<Line> lines_;
    platform::LogSink previous_;
    platform::LogLevel previousLevel_;
};

}  // namespace test
