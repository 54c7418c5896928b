/*
 * Packs frames into one growing payload: a frame unlike the one before is written as a flag byte
 * and its changed fields, while a stretch of like frames becomes run bytes. Add in the header
 * chooses between the two, and Take hands the payload over. Both paths compare with prev_, which
 * lives on from one payload to the next.
 */
#include "platform/core/RecordingFrameEncoder.h"

#include <bit>
#include <cstdint>

namespace eng::recording {

using namespace frame_bits;

// The length is stored less one, as an empty run is never written: 5 like frames put 4 in the low
// bits.
void RecordingFrameEncoder::EndRun() {
    if (run_ == 0) return;
    PutU8(body_, static_cast<uint8_t>(kRun | (run_ - 1)));
    run_ = 0;
}

void RecordingFrameEncoder::Write(const RecordingFrame& f) {
    const bool newDt = std::bit_cast<uint32_t>(f.dt) != std::bit_cast<uint32_t>(prev_.dt);
    // The waiting run comes before this frame in time, so its byte must go out first.
    EndRun();
    uint8_t flags = 0;
    if (newDt) flags |= kNewDt;
    if (!f.inputs.empty()) flags |= kInputs;
    if (f.hasClock) flags |= kClock;
    if (f.hasClock && f.utcOffset != prev_.utcOffset) flags |= kOffset;
    if (f.check != prev_.check) flags |= kNewCheck;
    PutU8(body_, flags);
    if (flags & kNewDt) PutU32(body_, std::bit_cast<uint32_t>(f.dt));
    if (flags & kInputs) {
        PutVarint(body_, f.inputs.size());
        for (const RecordedInput& in : f.inputs) {
            PutU8(body_, static_cast<uint8_t>(in.kind));
            PutZigzag(body_, in.finger);
            PutU32(body_, std::bit_cast<uint32_t>(in.x));
            PutU32(body_, std::bit_cast<uint32_t>(in.y));
        }
    }
    if (flags & kClock) {
        PutZigzag(body_, f.utcTicks - prev_.utcTicks);
        PutZigzag(body_,
                  static_cast<int64_t>(static_cast<uint64_t>(f.bootTicks) - static_cast<uint64_t>(prev_.bootTicks)));
    }
    if (flags & kOffset) PutZigzag(body_, f.utcOffset);
    if (flags & kNewCheck) PutU8(body_, f.check);
    // Only now may prev_ change, since the differences above are taken from its old values. A
    // frame with no clock leaves the old reading as the base for the next one.
    prev_.dt = f.dt;
    prev_.check = f.check;
    if (f.hasClock) {
        prev_.utcTicks = f.utcTicks;
        prev_.utcOffset = f.utcOffset;
        prev_.bootTicks = f.bootTicks;
    }
}

// prev_ is not reset, so the next payload can only be decoded after this one. With count_ at zero,
// the next Add sets first_ anew.
void RecordingFrameEncoder::Take(std::string& out) {
    EndRun();
    PutVarint(out, first_);
    PutVarint(out, count_);
    out += body_;
    body_.clear();
    count_ = 0;
}

}  // namespace eng::recording
