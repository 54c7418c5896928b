/*
 * Writes a recording as a header followed by framed records, each built whole in scratch_ and
 * passed to stdio with one fwrite. The first failure, from Append or Flush, goes through Fail and
 * sticks: later calls return at once and the file stops growing.
 */
#include "platform/core/RecordingWriter.h"

#include <cerrno>
#include <cstring>

namespace eng {

using namespace recording;

std::unique_ptr<RecordingWriter> RecordingWriter::Create(const std::filesystem::path& file, std::string* error) {
    std::unique_ptr<RecordingWriter> w(new RecordingWriter());
    w->path_ = file;
    w->file_ = std::fopen(file.string().c_str(), "wb");
    if (!w->file_) {
        if (error) *error = "Cannot create the recording " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    // Records are small (a block of frames is tens of bytes): the system gets them in
    // pieces of 64 KiB, or at a Flush.
    std::setvbuf(w->file_, nullptr, _IOFBF, 64 << 10);
    std::string header(kMagic);
    PutU32(header, kFormatVersion);
    // Flushing here makes a disk that refuses writes fail in Create, not at some later record. On
    // the early return w closes the file.
    if (std::fwrite(header.data(), 1, header.size(), w->file_) != header.size() || std::fflush(w->file_) != 0) {
        if (error) *error = "Cannot write the recording " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    w->bytes_ = header.size();
    return w;
}

RecordingWriter::~RecordingWriter() {
    if (file_) std::fclose(file_);
}

void RecordingWriter::Fail(const std::string& what) {
    // Keeps the first error, which names the cause.
    if (failed_) return;
    failed_ = true;
    error_ = "Cannot write the recording " + path_.string() + ": " + what;
}

void RecordingWriter::Append(RecordType type, std::string_view payload) {
    if (failed_ || !file_) return;
    if (payload.size() > MaxPayload(type)) {
        Fail("a record of " + std::to_string(payload.size()) + " bytes is over the format's limit");
        return;
    }
    scratch_.clear();
    PutU32(scratch_, static_cast<uint32_t>(payload.size()));
    const char t = static_cast<char>(type);
    scratch_.push_back(t);
    scratch_.append(payload);
    // The checksum covers the type byte and the payload, but not the size in front of them.
    PutU32(scratch_, Crc32(std::string_view(&t, 1), payload));
    if (std::fwrite(scratch_.data(), 1, scratch_.size(), file_) != scratch_.size()) {
        Fail(std::strerror(errno));
        return;
    }
    // Counts bytes given to stdio, so it can run ahead of the file until a Flush.
    bytes_ += scratch_.size();
}

void RecordingWriter::Flush() {
    if (failed_ || !file_) return;
    if (std::fflush(file_) != 0) Fail(std::strerror(errno));
}

}  // namespace eng
