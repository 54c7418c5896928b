/*
 * Turns numbers, byte strings and frames into recording payload bytes and back, and computes the
 * checksum and digests. The Put functions append to a string and Cursor reads the same encodings;
 * the bytes carry no type marks, so a reader calls the getters in the order the writer called the
 * Put functions. EncodeFrames and DecodeFrames hand the last frame from one payload to the next,
 * so payloads have to be decoded in the order they were encoded.
 */
#include "platform/core/RecordingFormat.h"

#include <cstring>

#include "platform/core/RecordingFrameDecoder.h"
#include "platform/core/RecordingFrameEncoder.h"

#include <zlib.h>

namespace eng::recording {

uint32_t MaxPayload(RecordType type) {
    switch (type) {
        case RecordType::Start:
        case RecordType::End:
            return 4u << 20;  // JSON of options, digests and the store's entries
        case RecordType::File:
            return kMaxRecordSize;
        case RecordType::Launch:
            return 4096;
        case RecordType::Frames:
            return 8u << 20;
        case RecordType::Checkpoint:
            return 32;
    }
    return 0;
}

void PutU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Seven bits a byte, lowest first, with the top bit set on every byte but the last: 300 becomes
// 0xAC 0x02. Zero still takes one byte.
void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void PutZigzag(std::string& out, int64_t v) {
    // The sign moves to the lowest bit, so small values of either sign stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3.
    PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

void PutBytes(std::string& out, std::string_view bytes) {
    PutVarint(out, bytes.size());
    out.append(bytes);
}

bool Cursor::U8(uint8_t& v) {
    if (!ok_ || pos_ + 1 > bytes_.size()) return ok_ = false;
    v = static_cast<uint8_t>(bytes_[pos_++]);
    return true;
}

bool Cursor::U32(uint32_t& v) {
    if (!ok_ || pos_ + 4 > bytes_.size()) return ok_ = false;
    v = 0;
    // Going through uint8_t first keeps a byte of 0x80 or more from sign-extending into the higher
    // bytes where char is signed.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_++])) << (8 * i);
    return true;
}

bool Cursor::U64(uint64_t& v) {
    if (!ok_ || pos_ + 8 > bytes_.size()) return ok_ = false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[pos_++])) << (8 * i);
    return true;
}

bool Cursor::Varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        uint8_t b;
        if (!U8(b)) return false;
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return ok_ = false;  // more than ten bytes: not a varint we wrote
}

bool Cursor::Zigzag(int64_t& v) {
    uint64_t u;
    if (!Varint(u)) return false;
    v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    return true;
}

// The view points into the cursor's own range and is no copy, so it is valid only as long as those
// bytes are.
bool Cursor::Bytes(std::string_view& v) {
    uint64_t n;
    if (!Varint(n)) return false;
    // Comparing with what is left, rather than adding n to pos_, cannot wrap for a huge damaged
    // length.
    if (n > bytes_.size() - pos_) return ok_ = false;
    v = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
}

uint32_t Crc32(std::string_view a, std::string_view b) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(a.data()), static_cast<uInt>(a.size()));
    // zlib returns its starting value for a null buffer, so passing the default empty `b` would
    // throw away the sum of `a`.
    if (!b.empty()) crc = crc32(crc, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size()));
    return static_cast<uint32_t>(crc);
}

// The sink may already have had pieces when this returns false, so the caller has to discard them
// on failure.
bool InflateExactly(std::string_view packed, uint64_t size, const std::function<bool(std::string_view)>& sink) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    char chunk[64 << 10];
    uint64_t out = 0;
    bool ok = true, ended = false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    while (ok && !ended) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t n = sizeof chunk - z.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END) ok = false;
        if (rc == Z_OK && n == 0 && z.avail_in == 0) ok = false;  // the input ended inside the stream
        out += n;
        if (out > size) ok = false;  // more than the record says: refused as it grows
        if (ok && n > 0 && !sink(std::string_view(chunk, n))) ok = false;
        ended = rc == Z_STREAM_END;
    }
    inflateEnd(&z);
    // Catches output that fell short and bytes left over after the end of the stream.
    return ok && out == size && z.avail_in == 0;
}

uint64_t Fnv1a(std::string_view bytes, uint64_t h) {
    for (const char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

uint64_t WordHash(std::string_view bytes, uint64_t h) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    // Little-endian by its shifts on every machine; the compilers make one load of it.
    const auto word = [](const unsigned char* q, size_t count) {
        uint64_t w = 0;
        for (size_t i = 0; i < count; ++i) w |= static_cast<uint64_t>(q[i]) << (8 * i);
        return w;
    };
    for (; n >= 8; n -= 8, p += 8) h = WordMix(h, word(p, 8));
    // At most seven bytes remain, so the top byte is free for their count, which tells trailing
    // zero bytes from none. This word is mixed in even when n is 0, so the digest depends on where
    // the calls cut the data.
    return WordMix(h, word(p, n) | static_cast<uint64_t>(n) << 56);
}

std::string Hex64(uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 0xf];
    return s;
}

void EncodeFrames(std::string& out, uint64_t firstFrame, const std::vector<RecordingFrame>& frames,
                  RecordingFrame& previous) {
    RecordingFrameEncoder encoder;
    encoder.previous() = previous;
    for (size_t i = 0; i < frames.size(); ++i) encoder.Add(frames[i], firstFrame + i);
    if (frames.empty()) {
        PutVarint(out, firstFrame);
        PutVarint(out, 0);
    } else {
        encoder.Take(out);
    }
    previous = encoder.previous();
    previous.inputs.clear();
}

// On false, `prev` is unchanged but `frames` keeps whatever was decoded before the damage.
bool DecodeFrames(std::string_view payload, uint64_t& firstFrame, std::vector<RecordingFrame>& frames,
                  RecordingFrame& prev) {
    RecordingFrameDecoder decoder;
    decoder.previous() = prev;
    uint64_t count = 0, repeat = 0;
    if (!decoder.Begin(payload, firstFrame, count)) return false;
    RecordingFrame f;
    while (decoder.Next(f, repeat))
        for (uint64_t k = 0; k < repeat; ++k) frames.push_back(f);
    if (decoder.malformed()) return false;
    prev = decoder.previous();
    return true;
}

}  // namespace eng::recording
