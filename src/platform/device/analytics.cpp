#include "platform/device/analytics.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/store/string_storage.h"

namespace platform {
namespace {

// Keys in the order written, so the lines read naturally in a text editor.
using LineJson = nlohmann::ordered_json;

int64_t MillisecondsSinceEpoch() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// True when the file's last byte is not a newline: a write was cut short (a killed game, a
// full disk) and left a fragment of a line.
bool EndsMidLine(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    char last = '\n';
    in.get(last);
    return in && last != '\n';
}

std::string ErrnoText() {
    const int code = errno;
    return code ? std::strerror(code) : "unknown error";
}

}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    return "Unknown";
}

std::string AnalyticsInitializeLine(int64_t timestamp) {
    LineJson line;
    line["type"] = "initialize";
    line["ts"] = timestamp;
    return line.dump();
}

std::string AnalyticsProgressionLine(ProgressionStatus status, std::string_view progression, int64_t timestamp) {
    LineJson line;
    line["type"] = "progression";
    line["status"] = ProgressionStatusName(status);
    line["progression"] = std::string(progression);
    line["ts"] = timestamp;
    return line.dump();
}

// ---- file ----

FileAnalytics::FileAnalytics(std::filesystem::path file) : file_(std::move(file)) {}

void FileAnalytics::Initialize() { WriteLine(AnalyticsInitializeLine(MillisecondsSinceEpoch())); }

void FileAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression) {
    WriteLine(AnalyticsProgressionLine(status, progression, MillisecondsSinceEpoch()));
}

void FileAnalytics::WriteLine(const std::string& line) {
    if (!EnsureOpen()) return;
    errno = 0;
    // A new line starts on a line of its own, never on the end of a fragment, so that the
    // fragment spoils only itself.
    if (endsMidLine_) out_ << '\n';
    out_ << line << '\n';
    out_.flush();
    if (out_) {
        endsMidLine_ = false;
        return;
    }
    ReportFailure("cannot write");
    // Closed so that the next event opens the file afresh (the disk may have room again).
    out_.close();
    out_.clear();
}

bool FileAnalytics::EnsureOpen() {
    if (out_.is_open()) return true;
    errno = 0;
    out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
    if (out_.is_open()) {
        endsMidLine_ = EndsMidLine(file_);
        return true;
    }
    out_.clear();
    ReportFailure("cannot open");
    return false;
}

void FileAnalytics::ReportFailure(const std::string& what) {
    if (reported_) return;
    reported_ = true;
    Log::Error(Concat("analytics: ", what, " '", file_.string(), "' (", ErrnoText(),
                      "); analytics events of this session may be lost"));
}

// ---- storage ----

std::string AppendCappedLines(std::string_view log, std::string_view line, size_t maxLines) {
    std::string text(log);
    if (!text.empty() && text.back() != '\n') text += '\n';
    text.append(line);
    text += '\n';
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    size_t cut = 0;
    for (; lines > maxLines; --lines) cut = text.find('\n', cut) + 1;
    return text.substr(cut);
}

StorageAnalytics::StorageAnalytics(std::unique_ptr<StringStorage> storage, std::string key, size_t maxLines)
    : storage_(std::move(storage)), key_(std::move(key)), maxLines_(maxLines) {}

StorageAnalytics::~StorageAnalytics() = default;

void StorageAnalytics::Initialize() { Append(AnalyticsInitializeLine(MillisecondsSinceEpoch())); }

void StorageAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression) {
    Append(AnalyticsProgressionLine(status, progression, MillisecondsSinceEpoch()));
}

// Read again for every event rather than kept in memory: another tab of the game may have
// added lines meanwhile, and events are rare (a few per level).
void StorageAnalytics::Append(const std::string& line) {
    std::optional<std::string> log;
    std::string error;
    if (!storage_->Get(key_, &log, &error)) return ReportFailure("cannot read", error);
    if (!storage_->Set(key_, AppendCappedLines(log.value_or(""), line, maxLines_), &error)) {
        ReportFailure("cannot write", error);
    }
}

void StorageAnalytics::ReportFailure(const std::string& what, const std::string& error) {
    if (reported_) return;
    reported_ = true;
    Log::Error(Concat("analytics: ", what, " '", key_, "' in ", storage_->Name(), " (", error,
                      "); analytics events of this session may be lost"));
}

// ---- recording ----

void RecordingAnalytics::Initialize() { events_.push_back({Event::Kind::Initialize, ProgressionStatus::Start, ""}); }

void RecordingAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression) {
    events_.push_back({Event::Kind::Progression, status, std::string(progression)});
}

int RecordingAnalytics::initializeCount() const {
    int count = 0;
    for (const Event& e : events_) count += e.kind == Event::Kind::Initialize ? 1 : 0;
    return count;
}

std::vector<RecordingAnalytics::Event> RecordingAnalytics::progressions() const {
    std::vector<Event> found;
    for (const Event& e : events_) {
        if (e.kind == Event::Kind::Progression) found.push_back(e);
    }
    return found;
}

std::string Describe(const RecordingAnalytics::Event& event) {
    if (event.kind == RecordingAnalytics::Event::Kind::Initialize) return "initialize";
    return Concat("progression ", ProgressionStatusName(event.status), " ", event.progression);
}

}  // namespace platform
