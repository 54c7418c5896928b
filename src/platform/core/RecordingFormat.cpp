#include "platform/core/RecordingFormat.h"

#include <cstring>

#include <zlib.h>

namespace eng::recording {

namespace {

constexpr uint8_t kRunBit = 0x80;
constexpr uint8_t kNewDt = 0x01, kInputs = 0x02, kClock = 0x04, kOffset = 0x08, kNewCheck = 0x10;
constexpr size_t kMaxRun = 128;

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

bool Plain(const RecordingFrame& f, const RecordingFrame& prev) {
    return FloatBits(f.dt) == FloatBits(prev.dt) && f.inputs.empty() && !f.hasClock && f.check == prev.check;
}

}  // namespace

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

void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void PutZigzag(std::string& out, int64_t v) {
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

bool Cursor::Bytes(std::string_view& v) {
    uint64_t n;
    if (!Varint(n)) return false;
    if (n > bytes_.size() - pos_) return ok_ = false;
    v = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
}

uint32_t Crc32(std::string_view a, std::string_view b) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(a.data()), static_cast<uInt>(a.size()));
    if (!b.empty()) crc = crc32(crc, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size()));
    return static_cast<uint32_t>(crc);
}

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
    return ok && out == size && z.avail_in == 0;
}

uint64_t Fnv1a(std::string_view bytes, uint64_t h) {
    for (const char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string Hex64(uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 0xf];
    return s;
}

void EncodeFrames(std::string& out, uint64_t firstFrame, const std::vector<RecordingFrame>& frames,
                  RecordingFrame& previous) {
    PutVarint(out, firstFrame);
    PutVarint(out, frames.size());
    RecordingFrame& prev = previous;
    prev.inputs.clear();
    for (size_t i = 0; i < frames.size();) {
        const RecordingFrame& f = frames[i];
        if (Plain(f, prev)) {
            size_t run = 1;
            while (run < kMaxRun && i + run < frames.size() && Plain(frames[i + run], prev)) ++run;
            PutU8(out, static_cast<uint8_t>(kRunBit | (run - 1)));
            i += run;
            continue;
        }
        uint8_t flags = 0;
        if (FloatBits(f.dt) != FloatBits(prev.dt)) flags |= kNewDt;
        if (!f.inputs.empty()) flags |= kInputs;
        if (f.hasClock) flags |= kClock;
        if (f.hasClock && f.utcOffset != prev.utcOffset) flags |= kOffset;
        if (f.check != prev.check) flags |= kNewCheck;
        PutU8(out, flags);
        if (flags & kNewDt) PutU32(out, FloatBits(f.dt));
        if (flags & kInputs) {
            PutVarint(out, f.inputs.size());
            for (const RecordedInput& in : f.inputs) {
                PutU8(out, static_cast<uint8_t>(in.kind));
                PutZigzag(out, in.finger);
                PutU32(out, FloatBits(in.x));
                PutU32(out, FloatBits(in.y));
            }
        }
        if (flags & kClock) {
            PutZigzag(out, f.utcTicks - prev.utcTicks);
            PutZigzag(out,
                      static_cast<int64_t>(static_cast<uint64_t>(f.bootTicks) - static_cast<uint64_t>(prev.bootTicks)));
        }
        if (flags & kOffset) PutZigzag(out, f.utcOffset);
        if (flags & kNewCheck) PutU8(out, f.check);
        prev.dt = f.dt;
        prev.check = f.check;
        if (f.hasClock) {
            prev.utcTicks = f.utcTicks;
            prev.utcOffset = f.utcOffset;
            prev.bootTicks = f.bootTicks;
        }
        ++i;
    }
}

bool DecodeFrames(std::string_view payload, uint64_t& firstFrame, std::vector<RecordingFrame>& frames,
                  RecordingFrame& prev) {
    Cursor c(payload);
    uint64_t count;
    if (!c.Varint(firstFrame) || !c.Varint(count) || count > kMaxFramesPerRecord) return false;
    for (uint64_t n = 0; n < count;) {
        uint8_t b;
        if (!c.U8(b)) return false;
        RecordingFrame f;
        f.dt = prev.dt;
        f.check = prev.check;
        if (b & kRunBit) {
            const uint64_t run = (b & 0x7f) + 1u;
            if (n + run > count) return false;
            for (uint64_t k = 0; k < run; ++k) frames.push_back(f);
            n += run;
            continue;
        }
        if (b & ~(kNewDt | kInputs | kClock | kOffset | kNewCheck)) return false;
        if ((b & kOffset) && !(b & kClock)) return false;
        uint32_t u;
        if ((b & kNewDt) && c.U32(u)) f.dt = BitsFloat(u);
        if (b & kInputs) {
            uint64_t k;
            if (!c.Varint(k) || k > payload.size()) return false;
            for (uint64_t j = 0; j < k; ++j) {
                uint8_t kind;
                int64_t finger;
                uint32_t x, y;
                if (!c.U8(kind) || !c.Zigzag(finger) || !c.U32(x) || !c.U32(y)) return false;
                if (kind > static_cast<uint8_t>(RecordedInputKind::FocusLost) || finger < -1000 || finger > 1000)
                    return false;
                f.inputs.push_back(
                    {static_cast<RecordedInputKind>(kind), static_cast<int32_t>(finger), BitsFloat(x), BitsFloat(y)});
            }
        }
        if (b & kClock) {
            int64_t delta, bootDelta;
            if (!c.Zigzag(delta) || !c.Zigzag(bootDelta)) return false;
            f.hasClock = true;
            f.utcTicks = prev.utcTicks + delta;
            f.utcOffset = prev.utcOffset;
            // Wrapping: a damaged delta must not overflow.
            f.bootTicks =
                static_cast<int64_t>(static_cast<uint64_t>(prev.bootTicks) + static_cast<uint64_t>(bootDelta));
        }
        if (b & kOffset) {
            int64_t off;
            if (!c.Zigzag(off) || off < -24 * 3600 || off > 24 * 3600) return false;
            f.utcOffset = static_cast<int32_t>(off);
        }
        if ((b & kNewCheck) && !c.U8(f.check)) return false;
        if (!c.ok()) return false;
        prev.dt = f.dt;
        prev.check = f.check;
        if (f.hasClock) {
            prev.utcTicks = f.utcTicks;
            prev.utcOffset = f.utcOffset;
            prev.bootTicks = f.bootTicks;
        }
        frames.push_back(std::move(f));
        ++n;
    }
    return c.ok() && c.atEnd();
}

}  // namespace eng::recording
