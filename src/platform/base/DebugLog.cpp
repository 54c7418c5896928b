#include "platform/base/DebugLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/base/Thousandths.h"

namespace eng {

namespace {

constexpr size_t kSlotCapacity = 96;
// Lines wait in a buffer of this size and reach the file in batches.
constexpr size_t kFileBuffer = 64u << 10;

const char* LevelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warning:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

// One entry, one line: line breaks and other control characters of a message (an SQLite
// error text, a file name) are written as escapes. Everything else, UTF-8 included, is kept.
void AppendEscaped(std::string& line, std::string_view message) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto plain = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u != 0x7f;
    };
    size_t i = 0;
    while (i < message.size()) {
        // A run of characters kept as they are, in one append; eight at a time while none
        // of them is below 0x20 or is 0x7f (a word-wide test: exact for "any byte below
        // 0x20", and 0x7f is a zero byte of the word xor 0x7f7f...).
        size_t end = i;
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighs = 0x8080808080808080ull;
        while (message.size() - end >= 8) {
            uint64_t w;
            std::memcpy(&w, message.data() + end, 8);
            const uint64_t del = w ^ (0x7f * kOnes);
            if ((((w - 0x20 * kOnes) & ~w) | ((del - kOnes) & ~del)) & kHighs) break;
            end += 8;
        }
        while (end < message.size() && plain(message[end])) ++end;
        line.append(message.data() + i, end - i);
        if (end == message.size()) break;
        const char c = message[end];
        const auto u = static_cast<unsigned char>(c);
        i = end + 1;
        line += '\\';
        switch (c) {
            case '\n':
                line += 'n';
                break;
            case '\r':
                line += 'r';
                break;
            case '\t':
                line += 't';
                break;
            default:
                line += 'x';
                line += kHex[u >> 4];
                line += kHex[u & 0xf];
        }
    }
}

// Appends `t` as printf's "%10.3f" writes it.
void AppendStamp(std::string& line, double t) {
    const size_t at = line.size();
    AppendThousandths(line, t);
    const size_t n = line.size() - at;
    if (n < 10) line.insert(at, 10 - n, ' ');
}

}  // namespace

DebugLog::DebugLog() {
    // Room for a usual line in every slot up front: writing a line never allocates.
    recent_.PrepareSlots([](std::string& line) { line.reserve(kSlotCapacity); });
}

DebugLog::~DebugLog() {
    WriteRepeats();
    if (file_) std::fclose(file_);
}

std::filesystem::path DebugLog::PreviousFile(const std::filesystem::path& file) {
    std::filesystem::path old = file;
    old.replace_filename(file.stem().string() + ".old" + file.extension().string());
    return old;
}

bool DebugLog::OpenCurrent() {
    // A link planted at the log's name is not followed: the log writes only its own file.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "a");
    if (!file_) {
        ::close(fd);
        return false;
    }
    std::setvbuf(file_, nullptr, _IOFBF, kFileBuffer);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    fileBytes_ = ec ? 0 : size;
    return true;
}

void DebugLog::Rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(path_, PreviousFile(path_), ec);  // replaces the one before
    lastDebug_.clear();                                       // the new file begins with a whole line
    if (!OpenCurrent()) std::fputs("cannot reopen the log file after rotating it; logging to stderr only\n", stderr);
}

void DebugLog::ToFile(std::string_view line) {
    if (!file_) return;
    if (fileBytes_ > 0 && fileBytes_ + line.size() > kRotateBytes) {
        Rotate();
        if (!file_) return;
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    fileBytes_ += line.size();
}

void DebugLog::WriteRepeats() {
    if (repeats_ == 0) return;
    if (repeats_ == 1) {
        ToFile(lastRepeat_);  // one line is shorter than its count
    } else {
        std::string text;
        if (time_) {
            text += '[';
            AppendStamp(text, lastRepeatAt_);
            text += "] ";
        }
        text += "D last line repeated ";
        text += std::to_string(repeats_);
        text += " more times\n";
        ToFile(text);
    }
    repeats_ = 0;
}

void DebugLog::OpenFile(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    if (file_) {
        WriteRepeats();
        std::fclose(file_);
        file_ = nullptr;
    }
    lastDebug_.clear();
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    path_ = file;
    if (!OpenCurrent()) {
        Error("cannot open the log file \"" + file.string() + "\"; logging to stderr only");
        return;
    }
    // A log that grew past the limit before (a run that ended on it) starts afresh too.
    if (fileBytes_ > kRotateBytes) Rotate();
}

void DebugLog::Write(LogLevel level, std::string_view message) {
    if (level == LogLevel::Error) ++errors_;
    if (level == LogLevel::Warning) ++warnings_;

    // Built in the ring slot it ends in: a warm log allocates nothing per line.
    std::string& line = recent_.Push();
    line.clear();
    if (time_) {
        line += '[';
        AppendStamp(line, *time_);
        line += "] ";
    }
    line += LevelTag(level);
    line += ' ';
    AppendEscaped(line, message);

    line += '\n';
    if (level >= LogLevel::Warning || echoDebug_) std::fwrite(line.data(), 1, line.size(), stderr);
    if (file_) {
        // A debug line the same as the one before it (a vibration per tap) is counted,
        // not written: the count follows as one line when something else is logged.
        if (level == LogLevel::Debug && message == lastDebug_) {
            ++repeats_;
            lastRepeatAt_ = time_ ? *time_ : 0;
            if (repeats_ == 1) lastRepeat_.assign(line);
        } else {
            WriteRepeats();
            ToFile(line);
            if (level == LogLevel::Debug)
                lastDebug_.assign(message);
            else
                lastDebug_.clear();
        }
        // What the player or a tester must see survives a crash right after it.
        if (level >= LogLevel::Warning) std::fflush(file_);
    }
    line.pop_back();
}

void DebugLog::Flush() {
    // A run of repeats still counting is not a line yet: its count follows when it ends.
    if (file_) std::fflush(file_);
    std::fflush(stderr);
}

bool DebugLog::Contains(std::string_view fragment) const {
    for (const auto& l : recent_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace eng
