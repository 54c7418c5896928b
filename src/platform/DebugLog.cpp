#include "platform/DebugLog.h"

#include <system_error>

namespace eng {

namespace {

constexpr size_t kRecentLines = 256;
// A log that grew past this at start-up is moved to log.old.txt, so a data directory
// used for many runs keeps at most two files of this size.
constexpr std::uintmax_t kRotateBytes = 4u << 20;

const char* LevelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

}  // namespace

DebugLog::~DebugLog() {
    if (file_) std::fclose(file_);
}

void DebugLog::OpenFile(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) > kRotateBytes && !ec) {
        fs::path old = file;
        old.replace_filename(file.stem().string() + ".old" + file.extension().string());
        fs::rename(file, old, ec);
    }
    file_ = std::fopen(file.c_str(), "a");
    if (!file_) {
        Error("cannot open the log file \"" + file.string() + "\"; logging to stderr only");
        return;
    }
    // One line reaches the file as soon as it is written, so a crash loses none.
    std::setvbuf(file_, nullptr, _IOLBF, 0);
}

void DebugLog::Write(LogLevel level, std::string_view message) {
    if (level == LogLevel::Error) ++errors_;
    if (level == LogLevel::Warning) ++warnings_;

    std::string line;
    line.reserve(message.size() + 24);
    if (time_) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "[%10.3f] ", *time_);
        line += stamp;
    }
    line += LevelTag(level);
    line += ' ';
    line += message;

    line += '\n';
    if (level >= LogLevel::Warning || echoDebug_) std::fwrite(line.data(), 1, line.size(), stderr);
    if (file_) std::fwrite(line.data(), 1, line.size(), file_);
    line.pop_back();
    recent_.push_back(std::move(line));
    if (recent_.size() > kRecentLines) recent_.pop_front();
}

void DebugLog::Flush() {
    if (file_) std::fflush(file_);
    std::fflush(stderr);
}

bool DebugLog::Contains(std::string_view fragment) const {
    for (const auto& l : recent_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace eng
