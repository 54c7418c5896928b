#pragma once
// Reads a session recording one checked record at a time, never more than one record in
// memory, and never trusts the file: a wrong magic or a format version it does not read, a record running
// past the end (a cut or a killed session), a length over its type's limit, a bad type or
// checksum stops the reading there, and the records before that point stay usable as a
// prefix. A length is checked against its type's limit and the bytes left in the file
// before anything is allocated for it. Only a regular file is read (a device or a pipe
// has no end to check against and cannot be read twice).
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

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
        std::string_view payload;  // valid until the next call of Next
        uint64_t offset;           // of its length field in the file
    };

    RecordingReader();
    ~RecordingReader();
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    // Opens the file and reads every record once (bounded memory) to learn how much of it
    // can be trusted, then rewinds to the first record. False when nothing is usable.
    bool Load(const std::filesystem::path& file);
    // The same, on bytes in memory (tests, fuzzing).
    bool LoadBytes(std::string bytes);

    // The next good record, or false at the end of the good records. After a Load, no
    // more than goodBytes() are read: a file changed since then reads as damaged there.
    bool Next(Record& record);
    // Back to the first record, for another pass.
    bool Rewind();

    Status status() const { return status_; }
    // One sentence on why the file is not complete or not readable (empty when complete).
    const std::string& problem() const { return problem_; }
    // Where the good records end (the byte offset of the first bad or cut record).
    uint64_t goodBytes() const { return goodBytes_; }
    uint64_t fileBytes() const { return fileBytes_; }
    // The file's format version (the check values a replay computes depend on it).
    uint32_t version() const { return version_; }
    // Good records in the file (known after Load).
    uint64_t recordCount() const { return recordCount_; }

private:
    bool Start();
    // Reads one record at pos_; sets status_ (and problem_) where the good records end.
    bool ReadRecord(Record& record);
    bool ReadExactly(char* into, size_t n);
    void Fail(Status status);

    std::unique_ptr<std::istream> in_;
    std::string payload_;  // the current record's type byte and payload
    uint64_t pos_ = 0;
    uint64_t fileBytes_ = 0;
    uint64_t limit_ = 0;  // the bytes a pass may read: the file, then its good records
    bool scanned_ = false;
    Status status_ = Status::Unreadable;
    std::string problem_;
    uint64_t goodBytes_ = 0;
    uint64_t recordCount_ = 0;
    uint32_t version_ = 0;
};

}  // namespace eng
