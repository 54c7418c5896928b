#pragma once
// Reads a session recording whole and splits it into checked records. It never trusts
// the file: a wrong magic or format version, a record running past the end (a cut or a
// killed session), a bad length, type or checksum stops the reading there, and the
// records before that point stay usable as a prefix.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/RecordingFormat.h"

namespace eng {

class RecordingReader {
public:
    enum class Status {
        Complete,    // every byte belongs to a good record
        Truncated,   // the last record is cut short (the file ends inside it)
        Damaged,     // a record fails its checksum or has an impossible length or type
        Unreadable,  // no file, not a recording, or another format version: nothing usable
    };
    struct Record {
        recording::RecordType type;
        std::string_view payload;
        uint64_t offset;  // of its length field in the file
    };

    bool Load(const std::filesystem::path& file);
    // The same, on bytes in memory (tests); the bytes are copied.
    bool LoadBytes(std::string bytes);

    Status status() const { return status_; }
    // One sentence on why the file is not complete or not readable (empty when complete).
    const std::string& problem() const { return problem_; }
    // Where the good records end (the byte offset of the first bad or cut record).
    uint64_t goodBytes() const { return goodBytes_; }
    uint64_t fileBytes() const { return bytes_.size(); }
    uint32_t version() const { return version_; }
    const std::vector<Record>& records() const { return records_; }

private:
    void Parse();

    std::string bytes_;
    std::vector<Record> records_;
    Status status_ = Status::Unreadable;
    std::string problem_;
    uint64_t goodBytes_ = 0;
    uint32_t version_ = 0;
};

}  // namespace eng
