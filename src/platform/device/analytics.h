#pragma once
// The analytics service: initialised once, then told how the player progresses through levels.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ProgressionStatus { Start, Complete, Fail };

// "Start", "Complete", "Fail": the words the service's reports use.
const char* ProgressionStatusName(ProgressionStatus status);

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual void Initialize() = 0;
    // `progression` names what progressed, e.g. the level number "7".
    virtual void ProgressionEvent(ProgressionStatus status, std::string_view progression) = 0;
};

// The local log's file name inside the data folder.
inline constexpr const char* kAnalyticsFileName = "analytics.jsonl";

// Appends one JSON object per line to a file, flushed as it is written so a crash loses
// nothing already sent:
//
//     {"type":"initialize","ts":1718000000123}
//     {"type":"progression","status":"Start","progression":"7","ts":1718000000456}
//
// "ts" is milliseconds since the Unix epoch. The file is opened on the first event. When it
// cannot be opened or written the error is logged once, naming the file; the events are
// dropped and the game goes on. Each later event tries the file again.
class FileAnalytics final : public AnalyticsBackend {
public:
    explicit FileAnalytics(std::filesystem::path file);

    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, std::string_view progression) override;

    const std::filesystem::path& file() const { return file_; }

private:
    void WriteLine(const std::string& line);
    bool EnsureOpen();
    void ReportFailure(const std::string& what);

    std::filesystem::path file_;
    std::ofstream out_;
    bool reported_ = false;
};

// Keeps what was sent, in order, for tests to read back.
class RecordingAnalytics final : public AnalyticsBackend {
public:
    struct Event {
        enum class Kind { Initialize, Progression };
        Kind kind = Kind::Progression;
        ProgressionStatus status = ProgressionStatus::Start;  // progressions only
        std::string progression;
        friend bool operator==(const Event&, const Event&) = default;
    };

    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, std::string_view progression) override;

    const std::vector<Event>& events() const { return events_; }
    int initializeCount() const;
    // The progression events alone, in order.
    std::vector<Event> progressions() const;
    void Clear() { events_.clear(); }

private:
    std::vector<Event> events_;
};

// For test messages: "initialize" or "progression Complete 7".
std::string Describe(const RecordingAnalytics::Event& event);

}  // namespace platform
