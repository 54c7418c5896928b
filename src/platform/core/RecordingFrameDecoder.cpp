/*
 * Decodes one Frames payload a step at a time: Begin reads its header, then Next gives a frame and
 * its repeat count until it returns false, when malformed() tells damage from a normal end. Begin
 * leaves prev_ alone, so times, clocks and check bytes carry over from the payload before.
 */
#include "platform/core/RecordingFrameDecoder.h"

#include <bit>
#include <cstdint>

namespace eng::recording {

using namespace frame_bits;

bool RecordingFrameDecoder::Begin(std::string_view payload, uint64_t& firstFrame, uint64_t& count) {
    payload_ = payload;
    cursor_ = Cursor(payload);
    malformed_ = false;
    seen_ = 0;
    count_ = 0;
    if (!cursor_.Varint(firstFrame) || !cursor_.Varint(count) || count > kMaxFramesPerRecord) return Fail();
    count_ = count;
    return true;
}

bool RecordingFrameDecoder::Next(RecordingFrame& f, uint64_t& repeat) {
    if (malformed_) return false;
    if (seen_ == count_) return cursor_.atEnd() ? false : Fail();  // bytes after the last frame
    uint8_t b;
    if (!cursor_.U8(b)) return Fail();
    f.dt = prev_.dt;
    f.check = prev_.check;
    f.inputs.clear();
    f.hasClock = false;
    f.utcTicks = 0;
    f.utcOffset = 0;
    f.bootTicks = 0;
    if (b & kRun) {
        // 0x80 stands for one frame and 0x85 for six; prev_ needs no update, since a run repeats
        // its time and check byte.
        repeat = (b & 0x7f) + 1u;
        if (seen_ + repeat > count_) return Fail();
        seen_ += repeat;
        return true;
    }
    // An offset is accepted only with a clock reading: 0x0c passes, 0x08 alone does not.
    if ((b & ~kFlags) || ((b & kOffset) && !(b & kClock))) return Fail();
    uint32_t u;
    if (b & kNewDt) {
        if (!cursor_.U32(u)) return Fail();
        f.dt = std::bit_cast<float>(u);
    }
    if (b & kInputs) {
        uint64_t k;
        // An input takes at least ten bytes, so a count above the payload's size cannot be real.
        if (!cursor_.Varint(k) || k > payload_.size()) return Fail();
        for (uint64_t j = 0; j < k; ++j) {
            uint8_t kind;
            int64_t finger;
            uint32_t x, y;
            if (!cursor_.U8(kind) || !cursor_.Zigzag(finger) || !cursor_.U32(x) || !cursor_.U32(y)) return Fail();
            // Checked before the casts below, which would otherwise make an unnamed kind or cut
            // the finger short.
            if (kind > static_cast<uint8_t>(RecordedInputKind::FocusLost) || finger < -1000 || finger > 1000)
                return Fail();
            f.inputs.push_back({static_cast<RecordedInputKind>(kind), static_cast<int32_t>(finger),
                                std::bit_cast<float>(x), std::bit_cast<float>(y)});
        }
    }
    if (b & kClock) {
        int64_t delta, bootDelta;
        if (!cursor_.Zigzag(delta) || !cursor_.Zigzag(bootDelta)) return Fail();
        f.hasClock = true;
        // Wrapping: a damaged delta must not overflow.
        f.utcTicks = static_cast<int64_t>(static_cast<uint64_t>(prev_.utcTicks) + static_cast<uint64_t>(delta));
        f.utcOffset = prev_.utcOffset;
        f.bootTicks = static_cast<int64_t>(static_cast<uint64_t>(prev_.bootTicks) + static_cast<uint64_t>(bootDelta));
    }
    if (b & kOffset) {
        int64_t off;
        if (!cursor_.Zigzag(off) || off < -24 * 3600 || off > 24 * 3600) return Fail();
        f.utcOffset = static_cast<int32_t>(off);
    }
    if ((b & kNewCheck) && !cursor_.U8(f.check)) return Fail();
    // Reached only once the whole frame has parsed, so a malformed one leaves prev_ as it was. The
    // clock fields move only with a reading: the next deltas count from the last frame that had
    // one, however many came between.
    prev_.dt = f.dt;
    prev_.check = f.check;
    if (f.hasClock) {
        prev_.utcTicks = f.utcTicks;
        prev_.utcOffset = f.utcOffset;
        prev_.bootTicks = f.bootTicks;
    }
    repeat = 1;
    ++seen_;
    return true;
}

}  // namespace eng::recording
