#pragma once
// The layout of a session recording (zindle --record FILE), shared by its writer and reader.
//
//   file    := magic "ZINDLREC" | u32 format version | record*
//   record  := u32 payload length | u8 type | payload | u32 CRC-32 of type and payload
//
// Every number is little-endian; "varint" is LEB128, "zigzag" maps signed to unsigned.
// Records are appended as the session runs and flushed every block or few blocks of frames, so a
// killed session leaves a file whose complete records replay as a prefix; a record cut
// short or failing its checksum ends what can be trusted.
//
// Record types:
//   Start       JSON: start options, seed, clock, assets digest, environment
//   File        u8 role | varint path length | path | varint size | zlib-deflated bytes
//               (role 0: a data-directory file at launch; 1: a file named by an option)
//   Launch      u8 has reading | i64 UTC ticks | i32 UTC offset | i64 boot-time ticks |
//               varint length | boot id: the machine's clocks held from the engine's start
//               to the first frame, which the trusted clock anchors on (windowed runs on
//               the machine's clock)
//   Frames      varint first frame | varint count | frame*  (see RecordingFrame)
//   Checkpoint  varint frame | u64 digest of the store and the data files after it
//   End         JSON: frame count, digests of the outputs, the summary
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/RecordedInput.h"

namespace eng::recording {

inline constexpr std::string_view kMagic = "ZINDLREC";
// 2: the boot-time clock and the boot id enter the Launch record and the frames.
// 3: the check values are word-wise digests (WordMix, WordHash) and the checkpoint's store
//    part a running digest of its writes; the records are those of version 2.
inline constexpr uint32_t kFormatVersion = 3;
// The oldest version a replay still reads (and checks with that version's digests).
inline constexpr uint32_t kOldestReadableVersion = 2;
inline constexpr size_t kHeaderSize = 12;
// A record longer than this is damage, not data (the largest is a deflated data file).
inline constexpr uint32_t kMaxRecordSize = 64u << 20;
// A data file as it is inflated again, and all of the start state's files together: the
// call logs rotate at 16 MiB, so a real data directory stays far below both. A recording
// refuses larger files, so that whatever it writes can be replayed.
inline constexpr uint64_t kMaxFileBytes = 64u << 20;
inline constexpr uint64_t kMaxStartStateBytes = 256u << 20;
// Frames in one Frames record (a writer writes 600 at most): more is damage.
inline constexpr uint64_t kMaxFramesPerRecord = 1u << 16;

enum class RecordType : uint8_t { Start = 1, File = 2, Launch = 3, Frames = 4, Checkpoint = 5, End = 6 };
enum class FileRole : uint8_t { DataDir = 0, Option = 1 };

// The largest payload of a record of each type (0 for a type that does not exist).
uint32_t MaxPayload(RecordType type);

// One frame as it entered the simulation: its time, the window's input queued before it,
// the system clock held during it, and a check byte of the state after it.
struct RecordingFrame {
    float dt = 0;
    std::vector<RecordedInput> inputs;
    bool hasClock = false;
    int64_t utcTicks = 0;
    int32_t utcOffset = 0;
    int64_t bootTicks = 0;  // the boot-time clock, read with the UTC ticks
    uint8_t check = 0;
};

// A frame's first byte in a Frames payload: a run of frames like the one before
// (kRun | length - 1), or the flags of what follows it.
namespace frame_bits {
inline constexpr uint8_t kRun = 0x80;
inline constexpr uint8_t kNewDt = 0x01, kInputs = 0x02, kClock = 0x04, kOffset = 0x08, kNewCheck = 0x10;
inline constexpr uint8_t kFlags = kNewDt | kInputs | kClock | kOffset | kNewCheck;
inline constexpr size_t kMaxRun = 128;
}  // namespace frame_bits

// --- encoding helpers ---
void PutU8(std::string& out, uint8_t v);
void PutU32(std::string& out, uint32_t v);
void PutU64(std::string& out, uint64_t v);
void PutVarint(std::string& out, uint64_t v);
void PutZigzag(std::string& out, int64_t v);
void PutBytes(std::string& out, std::string_view bytes);  // varint length + bytes

// Reads from a byte range; every getter fails (returns false) past the end and then
// keeps failing, so a parser checks once at the end.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    bool U8(uint8_t& v);
    bool U32(uint32_t& v);
    bool U64(uint64_t& v);
    bool Varint(uint64_t& v);
    bool Zigzag(int64_t& v);
    bool Bytes(std::string_view& v);
    // The bytes not read yet.
    std::string_view Rest() const { return ok_ ? bytes_.substr(pos_) : std::string_view(); }
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

uint32_t Crc32(std::string_view a, std::string_view b = {});
// Inflates zlib-deflated bytes that must come to exactly `size` bytes, handing them to
// `sink` a piece at a time (never more than 64 KiB in memory); stops as soon as the output
// would pass `size`, the input ends early or holds more, or `sink` says false. The caller
// bounds `size` before calling: nothing is allocated for it here.
bool InflateExactly(std::string_view packed, uint64_t size, const std::function<bool(std::string_view)>& sink);
// FNV-1a, 64 bits: the digests compared by a replay of a version 2 recording (a check of
// sameness, not a seal).
uint64_t Fnv1a(std::string_view bytes, uint64_t seed = 0xcbf29ce484222325ull);
// From version 3: one multiply a word instead of one a byte (also a check of sameness, not
// a seal). WordMix folds a value into a digest; WordHash folds bytes, eight at a time (the
// last few as one word with their count), and continues from `seed`, so a file that grows
// is digested by its new bytes only.
inline constexpr uint64_t kWordSeed = 0x243f6a8885a308d3ull;
inline uint64_t WordMix(uint64_t h, uint64_t v) {
    h = (h ^ v) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}
uint64_t WordHash(std::string_view bytes, uint64_t seed = kWordSeed);
std::string Hex64(uint64_t v);

// Frames: consecutive frames with the previous frame's time, no input, no clock reading
// and the previous check byte are stored as one run byte. `previous` is the last frame
// before these and becomes the last of them (the writer keeps it across payloads).
void EncodeFrames(std::string& out, uint64_t firstFrame, const std::vector<RecordingFrame>& frames,
                  RecordingFrame& previous);
// Appends the frames of one Frames payload; `previous` carries the last frame across
// payloads. False when the payload is malformed.
bool DecodeFrames(std::string_view payload, uint64_t& firstFrame, std::vector<RecordingFrame>& frames,
                  RecordingFrame& previous);

}  // namespace eng::recording
