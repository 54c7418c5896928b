/*
 * Walks a recording record by record and works out how much of it can be used. Loading opens a
 * stream, checks the header and reads each record once through ReadRecord, stopping at the first
 * bad one; limit_ then shrinks to the good part and the stream is rewound. Later passes by Next go
 * through the same checks. pos_ is the start of the record to be read and moves only when that
 * record has passed, so on a failure it marks where the good records end.
 */
#include "platform/core/RecordingReader.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace eng {

using namespace recording;

namespace {

constexpr uint64_t kFrame = 4 + 1 + 4;  // a record's length, type and checksum

}  // namespace

RecordingReader::RecordingReader() = default;
RecordingReader::~RecordingReader() = default;

bool RecordingReader::Load(const std::filesystem::path& file) {
    in_.reset();
    scanned_ = false;
    recordCount_ = 0;
    std::error_code ec;
    const auto kind = std::filesystem::status(file, ec).type();
    // The error code form of status reports a failure through ec and does not throw.
    if (ec || kind != std::filesystem::file_type::regular) {
        status_ = Status::Unreadable;
        problem_ = kind == std::filesystem::file_type::not_found || ec
                       ? "Cannot read the recording " + file.string() + "."
                       : "Cannot read the recording " + file.string() + ": it is not a regular file.";
        return false;
    }
    auto in = std::make_unique<std::ifstream>(file, std::ios::binary);
    if (!*in) {
        status_ = Status::Unreadable;
        problem_ = "Cannot read the recording " + file.string() + ".";
        return false;
    }
    in->seekg(0, std::ios::end);
    const auto size = static_cast<std::streamoff>(in->tellg());
    in->seekg(0, std::ios::beg);
    // tellg gives -1 when it fails, which would turn into a huge size if it were made unsigned
    // unchecked.
    if (size < 0 || !*in) {
        status_ = Status::Unreadable;
        problem_ = "Cannot read the recording " + file.string() + ".";
        return false;
    }
    fileBytes_ = static_cast<uint64_t>(size);
    in_ = std::move(in);
    return Start();
}

bool RecordingReader::LoadBytes(std::string bytes) {
    scanned_ = false;
    recordCount_ = 0;
    // The size is taken before the bytes are moved into the stream.
    fileBytes_ = bytes.size();
    in_ = std::make_unique<std::istringstream>(std::move(bytes), std::ios::binary);
    return Start();
}

void RecordingReader::Fail(Status status) {
    status_ = status;
    // ReadRecord has not moved pos_ yet when it fails, so this is the start of the bad record, not
    // the byte where reading stopped.
    goodBytes_ = pos_;
    if (status == Status::Truncated)
        problem_ = "The recording is cut short at byte " + std::to_string(fileBytes_) +
                   " (its last record, from byte " + std::to_string(goodBytes_) + ", is incomplete).";
    if (status == Status::Damaged)
        problem_ = "The recording is damaged at byte " + std::to_string(goodBytes_) +
                   " (a record fails its checksum or has an impossible length or type).";
}

bool RecordingReader::ReadExactly(char* into, size_t n) {
    in_->read(into, static_cast<std::streamsize>(n));
    // A short read sets the stream's fail bit, which stays until Rewind clears it.
    return static_cast<size_t>(in_->gcount()) == n;
}

// The header, then one pass over every record: what can be trusted is known before any
// record is used.
bool RecordingReader::Start() {
    problem_.clear();
    goodBytes_ = 0;
    version_ = 0;
    pos_ = 0;
    // The first pass may read the whole file, as nothing is known yet about where the good records
    // end.
    limit_ = fileBytes_;
    char header[kHeaderSize];
    if (fileBytes_ < kHeaderSize || !ReadExactly(header, kHeaderSize) ||
        std::string_view(header, kMagic.size()) != kMagic) {
        status_ = Status::Unreadable;
        problem_ = "This is not a Zindle recording (its first bytes are not a recording header).";
        in_.reset();
        return false;
    }
    Cursor c(std::string_view(header + kMagic.size(), 4));
    c.U32(version_);
    if (version_ < kOldestReadableVersion || version_ > kFormatVersion) {
        status_ = Status::Unreadable;
        problem_ = "The recording has format version " + std::to_string(version_) + " and this build reads versions " +
                   std::to_string(kOldestReadableVersion) + " to " + std::to_string(kFormatVersion) + " only.";
        in_.reset();
        return false;
    }
    pos_ = kHeaderSize;
    // Set before the pass, because Fail replaces it when a record is bad. If it is still Complete
    // afterwards, the good part is the whole file.
    status_ = Status::Complete;
    Record r;
    uint64_t n = 0;
    while (ReadRecord(r)) ++n;
    recordCount_ = n;
    if (status_ == Status::Complete) goodBytes_ = fileBytes_;
    // Later passes read the good records only, however the file changes meanwhile.
    limit_ = goodBytes_;
    scanned_ = true;
    return Rewind();
}

bool RecordingReader::Rewind() {
    if (!in_) return false;
    // A read that ran short leaves the fail bit set, and seekg does nothing on a failed stream, so
    // the state is cleared first.
    in_->clear();
    in_->seekg(static_cast<std::streamoff>(kHeaderSize), std::ios::beg);
    pos_ = kHeaderSize;
    return static_cast<bool>(*in_);
}

// At the end of the good records pos_ equals limit_, so a file found truncated by the load keeps
// that status when a pass ends. Stopping earlier means a record that passed before now fails: with
// limit_ at 500 and a failure at 300, the status becomes Damaged and limit_ drops to 300, also for
// later passes.
bool RecordingReader::Next(Record& record) {
    if (!in_ || !scanned_) return false;
    if (ReadRecord(record)) return true;
    if (pos_ < limit_) {
        // The file changed since it was checked: what is left is damage.
        Fail(Status::Damaged);
        limit_ = goodBytes_;
    }
    return false;
}

// A record is a 4-byte length, a type byte, the payload and a 4-byte checksum, and the length
// counts the payload alone: 10 bytes of payload make a record of 19. On failure `record` is left
// as it was.
bool RecordingReader::ReadRecord(Record& record) {
    if (!in_ || pos_ >= limit_) return false;
    const uint64_t left = limit_ - pos_;
    if (left < kFrame) {
        Fail(Status::Truncated);
        return false;
    }
    char head[5];
    // The size test above has passed, so a short read here means the stream holds less than its
    // measured size.
    if (!ReadExactly(head, sizeof head)) {
        Fail(Status::Truncated);
        return false;
    }
    uint32_t length = 0;
    Cursor c(std::string_view(head, 4));
    c.U32(length);
    const auto typeByte = static_cast<uint8_t>(head[4]);
    // The types are taken as one unbroken range of values from Start to End, and MaxPayload is
    // asked only about a type inside it.
    const bool knownType =
        typeByte >= static_cast<uint8_t>(RecordType::Start) && typeByte <= static_cast<uint8_t>(RecordType::End);
    if (!knownType || length > MaxPayload(static_cast<RecordType>(typeByte))) {
        Fail(Status::Damaged);
        return false;
    }
    // The sum is made in 64 bits, so no 32-bit length can wrap it.
    if (left < kFrame + length) {
        Fail(Status::Truncated);
        return false;
    }
    // Only now, with the length bounded by its type and by the bytes there, is room made.
    payload_.resize(1 + static_cast<size_t>(length) + 4);
    payload_[0] = static_cast<char>(typeByte);
    // The payload and checksum land right behind the type byte, so that the type and payload form
    // one stretch for Crc32. The length is not covered by the checksum.
    if (!ReadExactly(payload_.data() + 1, length + 4u)) {
        Fail(Status::Truncated);
        return false;
    }
    uint32_t crc = 0;
    Cursor cc(std::string_view(payload_).substr(1 + length, 4));
    cc.U32(crc);
    const std::string_view typeAndPayload = std::string_view(payload_).substr(0, 1 + length);
    if (crc != Crc32(typeAndPayload)) {
        Fail(Status::Damaged);
        return false;
    }
    // The payload is a view into payload_, which the next record overwrites. The offset is taken
    // before pos_ moves on: a record at 100 with 10 bytes of payload reports 100 and leaves pos_
    // at 119.
    record = {static_cast<RecordType>(typeByte), typeAndPayload.substr(1), pos_};
    pos_ += kFrame + length;
    return true;
}

}  // namespace eng
