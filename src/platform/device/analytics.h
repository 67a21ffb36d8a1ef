#pragma once
// The analytics service: initialised once, then told how the player progresses through levels.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class StringStorage;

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

// One line of the analytics log, without its newline; `timestamp` is milliseconds since the
// Unix epoch. Every log writes these same lines (see FileAnalytics).
std::string AnalyticsInitializeLine(int64_t timestamp);
std::string AnalyticsProgressionLine(ProgressionStatus status, std::string_view progression, int64_t timestamp);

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
    bool endsMidLine_ = false;
    bool reported_ = false;
};

// Where the web build keeps the log in the page's local storage, and how much of it: about
// 100 bytes a line, so at most some 100 kB of the few MB a page may keep.
inline constexpr const char* kBrowserAnalyticsKey = "stairrun:analytics";
inline constexpr size_t kBrowserAnalyticsMaxLines = 1000;

// `log` (lines that each end in a newline, the last one perhaps without) with `line` added
// as its newest line, and then only the newest maxLines lines kept.
std::string AppendCappedLines(std::string_view log, std::string_view line, size_t maxLines);

// The same lines as FileAnalytics, kept as one text under one key of a StringStorage (the
// page's local storage on the web), each line ending in a newline and only the newest
// maxLines kept, so the log cannot grow without bound. Each event is in storage before the
// call returns. When storage refuses, the error is logged once, naming the key; the event is
// dropped and the game goes on. Each later event tries again.
class StorageAnalytics final : public AnalyticsBackend {
public:
    StorageAnalytics(std::unique_ptr<StringStorage> storage, std::string key,
                     size_t maxLines = kBrowserAnalyticsMaxLines);
    ~StorageAnalytics() override;

    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, std::string_view progression) override;

private:
    void Append(const std::string& line);
    void ReportFailure(const std::string& what, const std::string& error);

    std::unique_ptr<StringStorage> storage_;
    std::string key_;
    size_t maxLines_;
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
