#pragma once
// The writer of a JSON-lines call log in the data directory (the Java side's and the ad
// network's). Lines are buffered and written in large pieces: at the end of a frame once
// 64 KiB wait, at the end of a frame that loaded a scene, before every commit of the
// engine's store (at a frame's end, a flush or a grant written ahead in the middle of a
// frame, a set between frames: the store never records more than the log holds), at
// Flush, and when the log is destroyed (engine shutdown). The first frame's lines are
// written at once, when the file is opened. A killed process loses the lines not written
// yet. No file is created while nothing has been logged; without a data directory the
// lines are kept in memory only.
//
// The file is opened without following a symbolic link. Once a frame's lines would grow it
// past rotateBytes it is renamed to "<name>.1" (replacing the previous one) and a new file
// is started with them, so a long life of play keeps at most the current file and one
// previous. Where that happens depends only on the lines and the frames they were logged
// in (a Flush, and a store commit in the middle of a frame, end a frame's group early),
// never on when the buffer is written.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Engine;

class JsonLinesLog {
public:
    static constexpr size_t kRecentLines = 4096;
    // A 25-hour session writes about 8 MB of Java calls. $ZINDLE_CALL_LOG_BYTES (a whole
    // number of bytes, at least 4096) sets another limit, for tests of long runs.
    static constexpr uint64_t kRotateBytes = 16ull << 20;
    static uint64_t RotateBytesFromEnvironment();
    // A frame end writes the buffer once it holds this much.
    static constexpr size_t kWriteBytes = 64u << 10;

    // `label` names the log in error messages ("Java call log").
    JsonLinesLog(Engine& engine, std::string fileName, std::string label,
                 uint64_t rotateBytes = RotateBytesFromEnvironment());
    ~JsonLinesLog();
    JsonLinesLog(const JsonLinesLog&) = delete;
    JsonLinesLog& operator=(const JsonLinesLog&) = delete;

    // One line, without "\n".
    void Append(std::string&& line);
    // Writes every line logged so far; those since the last frame end count as one frame.
    void Flush();

    // The last lines (newest last), each without "\n".
    const std::deque<std::string>& recent() const { return recent_; }
    size_t lineCount() const { return lines_; }
    std::filesystem::path filePath() const;
    // write() calls made so far (tests and benchmarks).
    uint64_t writeCount() const { return writes_; }

private:
    struct Hub;   // the engine's logs, run from one hook per phase
    struct Logs;  // the hooks' list, and what the frame-end hook needs to skip a quiet frame
    void EndFrame(int loads);
    bool CloseFrame();  // true when the file was opened for this frame's lines
    void WriteOut(size_t bytes);
    bool Open();
    void Rotate();

    Engine& engine_;
    std::string fileName_;
    std::string label_;
    uint64_t rotateBytes_;
    std::shared_ptr<Logs> engineLogs_;  // this one on the list while alive
    int fd_ = -1;                       // opened at the end of the first frame with lines
    uint64_t fileBytes_ = 0;            // the current file's size, its buffered lines included
    std::string buffer_;                // lines not yet written, for the current file
    size_t frameStart_ = 0;             // where this frame's lines begin in buffer_
    int loadsSeen_ = 0;                 // the engine's scene load count at the last frame end
    uint64_t writes_ = 0;
    std::deque<std::string> recent_;
    size_t lines_ = 0;
    bool failed_ = false;  // the file could not be opened or written: reported once
};

}  // namespace eng
