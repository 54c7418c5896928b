#include "platform/core/RecordingReader.h"

#include <fstream>
#include <iterator>

namespace eng {

using namespace recording;

bool RecordingReader::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        records_.clear();
        status_ = Status::Unreadable;
        problem_ = "Cannot read the recording " + file.string() + ".";
        return false;
    }
    return LoadBytes(std::string(std::istreambuf_iterator<char>(in), {}));
}

bool RecordingReader::LoadBytes(std::string bytes) {
    bytes_ = std::move(bytes);
    Parse();
    return status_ != Status::Unreadable;
}

void RecordingReader::Parse() {
    records_.clear();
    problem_.clear();
    goodBytes_ = 0;
    version_ = 0;
    const std::string_view all(bytes_);
    if (all.size() < kHeaderSize || all.substr(0, kMagic.size()) != kMagic) {
        status_ = Status::Unreadable;
        problem_ = "This is not a Zindle recording (its first bytes are not a recording header).";
        return;
    }
    Cursor header(all.substr(kMagic.size(), 4));
    header.U32(version_);
    if (version_ != kFormatVersion) {
        status_ = Status::Unreadable;
        problem_ = "The recording has format version " + std::to_string(version_) + " and this build reads version " +
                   std::to_string(kFormatVersion) + " only.";
        return;
    }
    status_ = Status::Complete;
    uint64_t pos = kHeaderSize;
    while (pos < all.size()) {
        goodBytes_ = pos;
        const uint64_t left = all.size() - pos;
        if (left < 4 + 1 + 4) {
            status_ = Status::Truncated;
            break;
        }
        uint32_t length;
        Cursor c(all.substr(pos, 4));
        c.U32(length);
        const auto typeByte = static_cast<uint8_t>(all[pos + 4]);
        if (length > kMaxRecordSize || typeByte < static_cast<uint8_t>(RecordType::Start) ||
            typeByte > static_cast<uint8_t>(RecordType::End)) {
            status_ = Status::Damaged;
            break;
        }
        if (left < 4ull + 1 + length + 4) {
            status_ = Status::Truncated;
            break;
        }
        const std::string_view typeAndPayload = all.substr(pos + 4, 1 + length);
        uint32_t crc;
        Cursor cc(all.substr(pos + 5 + length, 4));
        cc.U32(crc);
        if (crc != Crc32(typeAndPayload)) {
            status_ = Status::Damaged;
            break;
        }
        records_.push_back({static_cast<RecordType>(typeByte), typeAndPayload.substr(1), pos});
        pos += 4ull + 1 + length + 4;
        goodBytes_ = pos;
    }
    if (status_ == Status::Complete) goodBytes_ = all.size();
    if (status_ == Status::Truncated)
        problem_ = "The recording is cut short at byte " + std::to_string(all.size()) +
                   " (its last record, from byte " + std::to_string(goodBytes_) + ", is incomplete).";
    if (status_ == Status::Damaged)
        problem_ = "The recording is damaged at byte " + std::to_string(goodBytes_) +
                   " (a record fails its checksum or has an impossible length or type).";
}

}  // namespace eng
