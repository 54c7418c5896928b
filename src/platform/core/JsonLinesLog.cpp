#include "platform/core/JsonLinesLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SafeFile.h"

namespace eng {

uint64_t JsonLinesLog::RotateBytesFromEnvironment() {
    const char* v = std::getenv("ZINDLE_CALL_LOG_BYTES");
    if (!v || !*v) return kRotateBytes;
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(v, v + std::strlen(v), n);
    // The whole text must be a number: 8192 is taken, while 8192k, 4095 or a value too large for
    // 64 bits gives the default.
    return ec == std::errc() && *end == '\0' && n >= 4096 ? n : kRotateBytes;
}

struct JsonLinesLog::Logs {
    std::vector<JsonLinesLog*> list;
    // Since the last frame end: whether a line was appended (or a log made), and the scene
    // load count then. A frame end without either finds every log with nothing to do (no
    // frame of lines to close, no load to write out for, a buffer already below the
    // threshold) and is skipped.
    bool touched = true;
    int loads = 0;
};

// One frame-end hook and one before-commit hook for all of an engine's logs, each run over
// them in the order they were made (a hook apiece cost a call and a lookup each frame).
struct JsonLinesLog::Hub {
    explicit Hub(Engine& engine) : logs(std::make_shared<Logs>()) {
        logs->loads = engine.scenes().loadCount();
        engine.AddHook(EnginePhase::EndOfFrame, [logs = logs, &engine] {
            const int loads = engine.scenes().loadCount();
            if (!logs->touched && loads == logs->loads) return;
            logs->touched = false;
            logs->loads = loads;
            for (JsonLinesLog* log : logs->list) log->EndFrame(loads);
        });
        // Whenever the store commits (at a frame's end, at a flush or a grant in the middle
        // of a frame, between frames), the lines logged so far are written first.
        engine.AddHook(EnginePhase::BeforeStoreCommit, [logs = logs] {
            for (JsonLinesLog* log : logs->list) log->Flush();
        });
    }
    std::shared_ptr<Logs> logs;
};

JsonLinesLog::JsonLinesLog(Engine& engine, std::string fileName, std::string label, uint64_t rotateBytes)
    : engine_(engine),
      fileName_(std::move(fileName)),
      label_(std::move(label)),
      rotateBytes_(rotateBytes),
      engineLogs_(engine.Get<Hub>().logs),
      loadsSeen_(engine.scenes().loadCount()) {
    engineLogs_->list.push_back(this);
    engineLogs_->touched = true;
}

JsonLinesLog::~JsonLinesLog() {
    auto& logs = engineLogs_->list;
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
    Flush();
    if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path JsonLinesLog::filePath() const {
    if (engine_.dataDir().empty()) return {};
    return engine_.dataDir() / fileName_;
}

void JsonLinesLog::Append(std::string&& line) {
    ++lines_;
    engineLogs_->touched = true;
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
    // Lines already in the file from an earlier run count towards the limit.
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

void JsonLinesLog::WriteOut(size_t bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes) {
        ++writes_;
        const ssize_t n = ::write(fd_, buffer_.data() + done, bytes - done);
        // A signal can interrupt the call before anything is written, so it is retried; a short
        // write just advances done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            engine_.log().Error("Cannot write the " + label_ + " " + filePath().string() + ": " + std::strerror(errno));
            failed_ = true;
            ::close(fd_);
            fd_ = -1;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (fd_ < 0) {
        buffer_.clear();
        frameStart_ = 0;
        return;
    }
    buffer_.erase(0, bytes);
    frameStart_ -= bytes;
}

bool JsonLinesLog::CloseFrame() {
    const size_t frameBytes = buffer_.size() - frameStart_;
    if (frameBytes == 0) return false;
    bool opened = false;
    if (fd_ < 0 && !failed_) opened = Open();
    // With a limit of 4096, 4000 bytes counted and a frame of 200, the sum of 4200 is over, so the
    // frame starts a new file. An empty file is not rotated, so a frame larger than the limit
    // still goes in whole.
    if (fd_ >= 0 && fileBytes_ > 0 && fileBytes_ + frameBytes > rotateBytes_) {
        // The earlier frames' lines belong to the file being closed.
        WriteOut(frameStart_);
        if (fd_ >= 0) Rotate();
    }
    if (fd_ < 0) {
        buffer_.clear();
        frameStart_ = 0;
        return false;
    }
    fileBytes_ += frameBytes;
    frameStart_ = buffer_.size();
    return opened;
}

void JsonLinesLog::EndFrame(int loads) {
    const bool sceneLoaded = loads != loadsSeen_;
    loadsSeen_ = loads;
    const bool opened = CloseFrame();
    if (buffer_.empty()) return;
    // A commit of the store at this frame's end writes the rest (BeforeStoreCommit).
    if (opened || sceneLoaded || buffer_.size() >= kWriteBytes) WriteOut(buffer_.size());
}

void JsonLinesLog::Flush() {
    CloseFrame();
    if (!buffer_.empty()) WriteOut(buffer_.size());
}

}  // namespace eng
