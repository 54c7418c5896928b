#include "platform/base/DebugLog.h"

#include <algorithm>
#include <system_error>

namespace eng {

namespace {

// A log that grew past this at start-up is moved to log.old.txt, so a data directory
// used for many runs keeps at most two files of this size.
constexpr std::uintmax_t kRotateBytes = 4u << 20;
constexpr size_t kSlotCapacity = 96;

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

DebugLog::DebugLog() {
    // Room for a usual line in every slot up front: writing a line never allocates.
    recent_.PrepareSlots([](std::string& line) { line.reserve(kSlotCapacity); });
}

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

    // Built in the ring slot it ends in: a warm log allocates nothing per line.
    std::string& line = recent_.Push();
    line.clear();
    if (time_) {
        char stamp[32];
        const int n = std::snprintf(stamp, sizeof stamp, "[%10.3f] ", *time_);
        if (n > 0) line.append(stamp, std::min(static_cast<size_t>(n), sizeof stamp - 1));
    }
    line += LevelTag(level);
    line += ' ';
    line += message;

    line += '\n';
    if (level >= LogLevel::Warning || echoDebug_) std::fwrite(line.data(), 1, line.size(), stderr);
    if (file_) std::fwrite(line.data(), 1, line.size(), file_);
    line.pop_back();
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
