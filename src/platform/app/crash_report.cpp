/*
 * Leaves a text report and a replay of the run so far when the game crashes or stops on an
 * exception. The constructor fills one global state with the file paths, the session and a ring of
 * recent log lines fed by a wrapped log sink. A crash signal arrives in OnCrashSignal and an
 * exception in Write; both go through WriteReportFiles, which reads that state. Because the state
 * is global, only one CrashReport may be alive at a time, and the session must outlive it.
 */
#include "platform/app/crash_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <stdexcept>

#include "platform/app/game_version.h"
#include "platform/app/replay_io.h"

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr size_t kLogLines = 20;
constexpr size_t kLineLength = 240;
constexpr size_t kPathLength = 4096;

// Everything the signal handler reads is ready before it runs: it may not allocate.
struct CrashState {
    // Borrowed, not owned; set by the constructor and null again once the CrashReport is gone.
    const ReplaySession* session = nullptr;
    char replayPath[kPathLength] = {};
    char reportPath[kPathLength] = {};
    std::array<std::array<char, kLineLength>, kLogLines> lines{};
    size_t linesWritten = 0;  // the next line goes to lines[linesWritten % kLogLines]
};
CrashState crashState;

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV (invalid memory access)";
        case SIGABRT: return "SIGABRT (abort)";
        case SIGFPE: return "SIGFPE (arithmetic error)";
        case SIGILL: return "SIGILL (illegal instruction)";
        case SIGBUS: return "SIGBUS (bus error)";
        default: return "a crash signal";
    }
}

void KeepLogLine(LogLevel level, std::string_view message) {
    // Once the ring is full the oldest line is overwritten: with 20 slots, the line counted as 23
    // goes to slot 3.
    auto& line = crashState.lines[crashState.linesWritten % kLogLines];
    const std::string text = Concat(LogLevelName(level), ": ", message);
    // One byte is kept for the terminating zero, so a longer line is cut to 239 bytes.
    const size_t size = std::min(text.size(), kLineLength - 1);
    std::memcpy(line.data(), text.data(), size);
    line[size] = '\0';
    ++crashState.linesWritten;
}

// Async-signal-safe writing: write(2) and nothing that allocates.
void Put(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        // write may take just part of the text, so the loop carries on from where it stopped and
        // gives up on an error.
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Goes by the string's size rather than a terminating zero, so zero bytes in the replay data do
// not end the output early.
void PutBytes(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n <= 0) return;
        data += n;
        left -= static_cast<size_t>(n);
    }
}

// Fills the buffer from its end towards the front, as the last digit comes out first. For -42 it
// puts '2' at index 22, '4' at 21 and '-' at 20, then prints from 20.
void PutNumber(int fd, long long value) {
    char digits[24];
    int i = sizeof digits - 1;
    digits[i] = '\0';
    const bool negative = value < 0;
    // Negated as unsigned, because the smallest long long has no positive counterpart and negating
    // it directly would overflow.
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // The body runs at least once, so zero prints as "0" and not as nothing.
    do {
        digits[--i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && i > 1);
    if (negative) digits[--i] = '-';
    Put(fd, digits + i);
}

void PutReport(int fd, const char* what) {
    Put(fd, "stairrun crash report\ngame version ");
    Put(fd, GameVersion());
    Put(fd, "\nfailure ");
    Put(fd, what);
    Put(fd, "\nframes recorded ");
    PutNumber(fd, crashState.session ? crashState.session->recordedFrames() : 0);
    Put(fd, "\nreplay ");
    Put(fd, crashState.replayPath);
    Put(fd, "\nlast log lines:\n");
    const size_t count = std::min(crashState.linesWritten, kLogLines);
    // Runs from the oldest kept line to the newest. After 25 lines it covers 5 to 24, which lie in
    // slots 5 to 19 and then 0 to 4.
    for (size_t i = crashState.linesWritten - count; i < crashState.linesWritten; ++i) {
        Put(fd, "  ");
        Put(fd, crashState.lines[i % kLogLines].data());
        Put(fd, "\n");
    }
}

// Writes the replay first, then the report that names it; the result is true when both files could
// be opened. Existing files are emptied, so a second call replaces what the first one wrote.
bool WriteReportFiles(const char* what) {
    const int replay = ::open(crashState.replayPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (replay >= 0 && crashState.session) {
        // The header has to come before the frames, since the two together form the replay file.
        PutBytes(replay, crashState.session->headerBytes());
        PutBytes(replay, crashState.session->frameBytes());
    }
    if (replay >= 0) ::close(replay);
    const int report = ::open(crashState.reportPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (report < 0) return false;
    PutReport(report, what);
    ::close(report);
    return replay >= 0;
}

extern "C" void OnCrashSignal(int signal) {
    static volatile std::sig_atomic_t reporting = 0;
    // If writing the report sets off another of the signals, the second entry skips the report and
    // goes straight to the default action instead of starting over.
    if (!reporting) {
        reporting = 1;
        const bool written = WriteReportFiles(SignalName(signal));
        Put(STDERR_FILENO, "stairrun: crashed with ");
        Put(STDERR_FILENO, SignalName(signal));
        Put(STDERR_FILENO, written ? "; crash report written to " : "; the crash report could not be written to ");
        Put(STDERR_FILENO, crashState.reportPath);
        Put(STDERR_FILENO, "\n");
    }
    // The default action ends the process as the signal would have.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// `into` must have room for kPathLength bytes; a longer path is cut to fit with its terminating
// zero.
void CopyPath(char* into, const std::filesystem::path& path) {
    const std::string text = path.string();
    const size_t size = std::min(text.size(), kPathLength - 1);
    std::memcpy(into, text.data(), size);
    into[size] = '\0';
}

// The time is that of the call, so the file name tells when the CrashReport was made and not when
// the crash came. The process id keeps apart two games started in the same second.
std::string CrashStem() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return Concat("crash-", stamp, "-", ::getpid());
}

// STAIRRUN_TEST_FAIL=FRAME:KIND, read once: the tests' way to make the game fail.
void ArmTestFailure(ReplaySession& session) {
    const char* value = std::getenv("STAIRRUN_TEST_FAIL");
    if (!value) return;
    char* end = nullptr;
    const long frame = std::strtol(value, &end, 10);
    // Without a colon right after the number the kind stays empty, which the test below refuses
    // along with unknown kinds.
    const std::string kind = (end && *end == ':') ? end + 1 : "";
    if (end == value || frame < 0 || (kind != "segv" && kind != "abort" && kind != "throw")) {
        std::cerr << "stairrun: STAIRRUN_TEST_FAIL must be FRAME:segv, FRAME:abort or FRAME:throw, got '" << value << "'\n";
        return;
    }
    session.SetAfterFrameInput([frame, kind](int current) {
        if (current != frame) return;
        Log::Info(Concat("failing on purpose at frame ", current, " (STAIRRUN_TEST_FAIL)"));
        // The kinds exercise both ways into the report: segv and abort raise signals for
        // OnCrashSignal, while the exception is caught in App::Run, which calls Write.
        if (kind == "segv") std::raise(SIGSEGV);
        if (kind == "abort") std::abort();
        throw std::runtime_error(Concat("failure on purpose at frame ", current));
    });
}

}  // namespace

CrashReport::CrashReport(ReplaySession& session, const std::filesystem::path& dataFolder) : session_(session) {
    const std::string stem = CrashStem();
    // A failure here is not reported at once; it shows later, when the files cannot be opened.
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    // Absolute, so the message on standard error names the file wherever it is read.
    const std::filesystem::path folder = std::filesystem::absolute(dataFolder, ec);
    // If the absolute path cannot be worked out, the folder is used as it was given.
    reportFile_ = (ec ? dataFolder : folder) / (stem + ".txt");
    replayFile_ = (ec ? dataFolder : folder) / (stem + ".replay");
    crashState.session = &session;
    CopyPath(crashState.replayPath, replayFile_);
    CopyPath(crashState.reportPath, reportFile_);
    crashState.linesWritten = 0;
    // Takes the current sink out so that the new one can wrap it: each line is kept for the report
    // and then passed on as before.
    previousSink_ = Log::SetSink(nullptr);
    Log::SetSink([previous = previousSink_](LogLevel level, std::string_view message) {
        KeepLogLine(level, message);
        previous(level, message);
    });
    // Comes after the state is filled, since a signal may arrive as soon as the handlers are in
    // place.
    for (int signal : kSignals) std::signal(signal, &OnCrashSignal);
    ArmTestFailure(session);
}

CrashReport::~CrashReport() {
    // The handlers go first, so a crash during or after the rest of this clean-up no longer reads
    // the session.
    for (int signal : kSignals) std::signal(signal, SIG_DFL);
    Log::SetSink(previousSink_);
    session_.SetAfterFrameInput(nullptr);
    crashState.session = nullptr;
}

// For failures caught as exceptions, outside a signal handler, so it may use streams and strings.
// The process keeps running afterwards, and the caller decides the exit status.
bool CrashReport::Write(const std::string& message) {
    const bool written = WriteReportFiles(message.c_str());
    if (written) {
        std::cerr << "stairrun: crash report written to " << reportFile_.string() << " (the run so far: "
                  << replayFile_.string() << ")\n";
    } else {
        std::cerr << "stairrun: the crash report could not be written to " << reportFile_.string() << "\n";
    }
    return written;
}

}  // namespace platform
