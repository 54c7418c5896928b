#pragma once
// Appends the records of a session recording to its file (see RecordingFormat.h). Each
// record is written whole; Flush hands what was written to the system, so a process
// killed after a flush leaves every flushed record readable.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/RecordingFormat.h"

namespace eng {

class RecordingWriter {
public:
    // Creates (truncating) the file and writes its header; null and *error on failure.
    static std::unique_ptr<RecordingWriter> Create(const std::filesystem::path& file, std::string* error);
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    void Append(recording::RecordType type, std::string_view payload);
    void Flush();
    // The first write error (disk full...); the recording stops growing after it.
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    uint64_t bytesWritten() const { return bytes_; }
    const std::filesystem::path& path() const { return path_; }

private:
    RecordingWriter() = default;
    void Fail(const std::string& what);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::string scratch_;
    uint64_t bytes_ = 0;
    bool failed_ = false;
    std::string error_;
};

}  // namespace eng
