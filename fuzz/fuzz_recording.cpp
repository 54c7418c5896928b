// A session recording (zindle --replay FILE), read as a replay reads it: the records, the
// start options as a replay checks them, the start state's files inflated within their
// limits, and every frame. The mutator keeps the records' lengths and checksums right
// (and re-deflates the files it changes), so that mutations reach what the records hold.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "FuzzSupport.h"
#include "harness/RecordedOptions.h"
#include "platform/core/RecordingFormat.h"
#include "platform/core/RecordingPlayback.h"
#include "platform/core/RecordingReader.h"

using namespace eng::recording;

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

struct Rec {
    uint8_t type;
    std::string payload;
};

// The records of an input whose lengths hold up, and whether the whole input was such.
bool Split(std::string_view in, std::vector<Rec>& out) {
    if (in.size() < kHeaderSize || in.substr(0, kMagic.size()) != kMagic) return false;
    size_t pos = kHeaderSize;
    while (pos + 9 <= in.size()) {
        Cursor c(in.substr(pos, 4));
        uint32_t length = 0;
        c.U32(length);
        if (length > in.size() - pos - 9) return false;
        out.push_back({static_cast<uint8_t>(in[pos + 4]), std::string(in.substr(pos + 5, length))});
        pos += 9 + length;
    }
    return pos == in.size();
}

std::string Join(const std::vector<Rec>& records) {
    std::string out(kMagic);
    PutU32(out, kFormatVersion);
    for (const auto& r : records) {
        PutU32(out, static_cast<uint32_t>(r.payload.size()));
        const char t = static_cast<char>(r.type);
        out.push_back(t);
        out += r.payload;
        PutU32(out, Crc32(std::string_view(&t, 1), r.payload));
    }
    return out;
}

// Mutates bytes in place with libFuzzer's own mutations, up to `most` bytes long.
void Mutate(std::string& bytes, size_t most) {
    const size_t size = bytes.size();
    bytes.resize(std::max(most, size));
    bytes.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(bytes.data()), size, bytes.size()));
}

// A File record's content, inflated (small files only), mutated and deflated again.
bool MutateFile(std::string& payload, std::minstd_rand& rng) {
    Cursor c(payload);
    uint8_t role = 0;
    std::string_view path;
    uint64_t size = 0;
    if (!c.U8(role) || !c.Bytes(path) || !c.Varint(size) || size > (64u << 10)) return false;
    std::string content;
    if (!InflateExactly(c.Rest(), size, [&](std::string_view piece) {
            content.append(piece);
            return true;
        }))
        return false;
    std::string name(path);
    if (rng() % 4 == 0)
        Mutate(name, name.size() + 16);
    else
        Mutate(content, content.size() + 256);
    uLongf packed = compressBound(static_cast<uLong>(content.size()));
    std::string deflated(packed, '\0');
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &packed, reinterpret_cast<const Bytef*>(content.data()),
                  static_cast<uLong>(content.size()), 1) != Z_OK)
        return false;
    deflated.resize(packed);
    payload.clear();
    PutU8(payload, role);
    PutBytes(payload, name);
    PutVarint(payload, content.size());
    payload += deflated;
    return true;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::minstd_rand rng(seed);
    std::vector<Rec> records;
    // One in eight mutations, and any input that is not whole records, as plain bytes:
    // the reader's own checks get their share too.
    if (rng() % 8 == 0 || !Split(fuzz::Text(data, size), records) || records.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    Rec& r = records[rng() % records.size()];
    const bool file = r.type == static_cast<uint8_t>(RecordType::File);
    if (!file || !MutateFile(r.payload, rng)) Mutate(r.payload, r.payload.size() + 64);
    const std::string out = Join(records);
    if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::RecordingReader reader;
    if (!reader.LoadBytes(std::string(fuzz::Text(data, size)))) return 0;
    eng::RecordingReader::Record r;
    uint64_t records = 0;
    while (reader.Next(r)) {
        ++records;
        if (r.payload.size() > MaxPayload(r.type)) __builtin_trap();
        if (r.type == RecordType::Start) {
            const auto start = nlohmann::json::parse(r.payload, nullptr, false);
            std::vector<std::string> args;
            if (start.is_object() && start.contains("args") && start["args"].is_array())
                for (const auto& a : start["args"])
                    if (a.is_string()) args.push_back(a.get<std::string>());
            std::string why;
            const size_t given = args.size();
            if (RecordedOptions::Check(args, &why) ? args.size() > given : why.empty()) __builtin_trap();
        }
        if (r.type == RecordType::File) {
            Cursor c(r.payload);
            uint8_t role = 0;
            std::string_view path;
            uint64_t claimed = 0;
            if (!c.U8(role) || !c.Bytes(path) || !c.Varint(claimed) || claimed > kMaxFileBytes) continue;
            uint64_t seen = 0;
            InflateExactly(c.Rest(), claimed, [&](std::string_view piece) {
                seen += piece.size();
                return true;
            });
            if (seen > claimed) __builtin_trap();
        }
    }
    if (records != reader.recordCount()) __builtin_trap();
    eng::RecordingPlayback playback(reader);
    uint64_t frames = 0;
    while (playback.Next()) ++frames;
    if (frames > playback.totalFrames() || frames != playback.framesPlayed()) __builtin_trap();
    // Frames decoded as they play: every frame counted is played unless a block is malformed.
    if (!playback.framesDamaged() && frames != playback.totalFrames()) __builtin_trap();
    return 0;
}
