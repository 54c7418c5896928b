#pragma once
// The platform debug and error log: each line goes to stderr (errors and warnings always;
// info and debug lines when echo is on) and to log.txt in the data directory. A line is
// "[simulated seconds] L message" (L one of D I W E; the time when a source is set), one
// entry a line: a message's line breaks and other control characters are written as \n,
// \r, \t or \xHH.
// Tests count errors and read the recent lines to prove that something failed loudly.
//
// The file is bounded and cheap: lines are written in batches (a warning or an error, and
// Flush, which a scene load and the exit call, reach the file at once); a debug line
// repeated right after itself is written once, then "last line repeated N more times"
// when another line comes or the log closes;
// past kRotateBytes the file is renamed log.old.txt (replacing the one before) and a new
// one begun, so a data directory holds at most about twice the limit of log.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/RecentRing.h"

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

class DebugLog {
public:
    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    void OpenFile(const std::filesystem::path& file);
    void SetEcho(bool debugToStderr) { echoDebug_ = debugToStderr; }
    void SetTimeSource(const double* simSeconds) { time_ = simSeconds; }

    void Write(LogLevel level, std::string_view message);
    void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
    void Info(std::string_view m) { Write(LogLevel::Info, m); }
    void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
    void Error(std::string_view m) { Write(LogLevel::Error, m); }
    void Flush();

    static constexpr std::uintmax_t kRotateBytes = 8u << 20;
    // The file a rotation moves `file` to: log.txt -> log.old.txt.
    static std::filesystem::path PreviousFile(const std::filesystem::path& file);

    size_t errorCount() const { return errors_; }
    size_t warningCount() const { return warnings_; }
    static constexpr size_t kRecentLines = 256;
    using RecentLines = RecentRing<std::string, kRecentLines>;
    // The last lines written (up to 256), newest last.
    const RecentLines& recent() const { return recent_; }
    bool Contains(std::string_view fragment) const;

private:
    bool OpenCurrent();
    void Rotate();
    void ToFile(std::string_view line);
    void WriteRepeats();

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::uintmax_t fileBytes_ = 0;
    std::string lastDebug_;   // the last line written to the file, when it was a debug line
    size_t repeats_ = 0;      // lines like it since, not written
    std::string lastRepeat_;  // the first of them, whole, written instead of a count of one
    double lastRepeatAt_ = 0;
    const double* time_ = nullptr;
    bool echoDebug_ = false;
    size_t errors_ = 0;
    size_t warnings_ = 0;
    RecentLines recent_;  // a line reuses the storage of the one it replaces
};

}  // namespace eng
