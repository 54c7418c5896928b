#pragma once
// The writer of a JSON-lines call log in the data directory (the Java side's and the ad
// network's): lines are buffered and written at the end of a frame that logged any, and
// when the log is destroyed (engine shutdown); a process killed mid-frame loses only the
// lines of that frame. No file is created while nothing has been logged; without a data
// directory the lines are kept in memory only.
//
// The file is opened without following a symbolic link. Once it would grow past
// rotateBytes it is renamed to "<name>.1" (replacing the previous one) and a new file is
// started, so a long life of play keeps at most the current file and one previous.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

namespace eng {

class Engine;

class JsonLinesLog {
public:
    static constexpr size_t kRecentLines = 4096;
    // A 25-hour session writes about 5 MB of Java calls. $ZINDLE_CALL_LOG_BYTES (a whole
    // number of bytes, at least 4096) sets another limit, for tests of long runs.
    static constexpr uint64_t kRotateBytes = 16ull << 20;
    static uint64_t RotateBytesFromEnvironment();

    // `label` names the log in error messages ("Java call log").
    JsonLinesLog(Engine& engine, std::string fileName, std::string label,
                 uint64_t rotateBytes = RotateBytesFromEnvironment());
    ~JsonLinesLog();
    JsonLinesLog(const JsonLinesLog&) = delete;
    JsonLinesLog& operator=(const JsonLinesLog&) = delete;

    // One line, without "\n".
    void Append(std::string&& line);
    void Flush();

    // The last lines (newest last), each without "\n".
    const std::deque<std::string>& recent() const { return recent_; }
    size_t lineCount() const { return lines_; }
    std::filesystem::path filePath() const;

private:
    bool Open();
    void Rotate();

    Engine& engine_;
    std::string fileName_;
    std::string label_;
    uint64_t rotateBytes_;
    std::shared_ptr<JsonLinesLog*> alive_;  // the frame-end hook holds it weakly
    int fd_ = -1;                           // opened at the first write
    uint64_t fileBytes_ = 0;
    std::string buffer_;  // lines not yet written
    std::deque<std::string> recent_;
    size_t lines_ = 0;
    bool failed_ = false;  // the file could not be opened or written: reported once
};

}  // namespace eng
