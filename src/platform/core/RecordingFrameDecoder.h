#pragma once
// Reads the frames of one Frames payload (see RecordingFormat.h) as they are played: a run
// of like frames comes back once with its length, so a replay keeps one frame, not one per
// frame played. Every byte is checked as it is read; a payload is malformed when a frame
// is, or when its frames do not come to its count or leave bytes over.
#include <cstdint>
#include <string_view>

#include "platform/core/RecordingFormat.h"

namespace eng::recording {

class RecordingFrameDecoder {
public:
    // The last frame before the payload (carried across payloads): the reader's state.
    RecordingFrame& previous() { return prev_; }
    // Starts on a payload; false (and malformed()) when its head is not readable.
    bool Begin(std::string_view payload, uint64_t& firstFrame, uint64_t& count);
    // The next frames: `frame`, `repeat` times in a row. False at the end of the payload
    // or at a malformed byte (malformed() says which).
    bool Next(RecordingFrame& frame, uint64_t& repeat);
    bool malformed() const { return malformed_; }

private:
    bool Fail() {
        malformed_ = true;
        return false;
    }

    RecordingFrame prev_;
    Cursor cursor_{std::string_view()};
    std::string_view payload_;
    uint64_t count_ = 0;
    uint64_t seen_ = 0;
    bool malformed_ = false;
};

}  // namespace eng::recording
