#include "platform/core/JsonLinesLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/store/SafeFile.h"

namespace eng {

uint64_t JsonLinesLog::RotateBytesFromEnvironment() {
    const char* v = std::getenv("ZINDLE_CALL_LOG_BYTES");
    if (!v || !*v) return kRotateBytes;
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(v, v + std::strlen(v), n);
    return ec == std::errc() && *end == '\0' && n >= 4096 ? n : kRotateBytes;
}

JsonLinesLog::JsonLinesLog(Engine& engine, std::string fileName, std::string label, uint64_t rotateBytes)
    : engine_(engine),
      fileName_(std::move(fileName)),
      label_(std::move(label)),
      rotateBytes_(rotateBytes),
      alive_(std::make_shared<JsonLinesLog*>(this)) {
    std::weak_ptr<JsonLinesLog*> weak = alive_;
    engine_.AddHook(EnginePhase::EndOfFrame, [weak] {
        if (auto p = weak.lock()) (*p)->Flush();
    });
}

JsonLinesLog::~JsonLinesLog() {
    Flush();
    if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path JsonLinesLog::filePath() const {
    if (engine_.dataDir().empty()) return {};
    return engine_.dataDir() / fileName_;
}

void JsonLinesLog::Append(std::string&& line) {
    ++lines_;
    if (!engine_.dataDir().empty() && !failed_) {
        buffer_ += line;
        buffer_ += '\n';
    }
    if (recent_.size() >= kRecentLines) recent_.pop_front();
    recent_.push_back(std::move(line));
}

bool JsonLinesLog::Open() {
    std::string error;
    fd_ = SafeFile::OpenForAppend(filePath(), &error);
    if (fd_ < 0) {
        failed_ = true;
        engine_.log().Error("Cannot open the " + label_ + ": " + error);
        return false;
    }
    struct stat st {};
    fileBytes_ = ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    return true;
}

void JsonLinesLog::Rotate() {
    ::close(fd_);
    fd_ = -1;
    const auto path = filePath();
    const auto previous = path.string() + ".1";
    if (std::rename(path.c_str(), previous.c_str()) != 0)
        engine_.log().Error("Cannot rotate the " + label_ + " " + path.string() + ": " + std::strerror(errno));
    Open();
}

void JsonLinesLog::Flush() {
    if (buffer_.empty()) return;
    if (fd_ < 0 && !failed_) Open();
    if (fd_ >= 0 && fileBytes_ > 0 && fileBytes_ + buffer_.size() > rotateBytes_) Rotate();
    if (fd_ >= 0) {
        size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                engine_.log().Error("Cannot write the " + label_ + " " + filePath().string() + ": " +
                                    std::strerror(errno));
                failed_ = true;
                ::close(fd_);
                fd_ = -1;
                break;
            }
            done += static_cast<size_t>(n);
        }
        fileBytes_ += done;
    }
    buffer_.clear();
}

}  // namespace eng
