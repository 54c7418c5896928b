#pragma once
// Writes frames into a Frames payload one at a time, as a session runs (see
// RecordingFormat.h): a frame like the one before it only counts on the run it belongs to,
// so a frame costs a comparison and nothing is kept per frame.
#include <bit>
#include <cstdint>
#include <string>

#include "platform/core/RecordingFormat.h"

namespace eng::recording {

class RecordingFrameEncoder {
public:
    // The frame before the next one (across payloads): the writer's state.
    RecordingFrame& previous() { return prev_; }
    // Frames added since the last Take.
    uint64_t count() const { return count_; }
    // The next frame. The first after a Take is frame `index` of the session.
    void Add(const RecordingFrame& f, uint64_t index) {
        if (count_++ == 0) first_ = index;
        if (LikePrevious(f)) {
            if (++run_ == frame_bits::kMaxRun) EndRun();
            return;
        }
        Write(f);
    }
    // Appends the payload of the frames added since the last Take (its first frame and
    // count, then the frames) and starts a new one.
    void Take(std::string& out);

private:
    // The same time and check byte as the frame before, no input, no clock reading.
    bool LikePrevious(const RecordingFrame& f) const {
        return std::bit_cast<uint32_t>(f.dt) == std::bit_cast<uint32_t>(prev_.dt) && f.inputs.empty() && !f.hasClock &&
               f.check == prev_.check;
    }
    void Write(const RecordingFrame& f);
    void EndRun();

    RecordingFrame prev_;
    std::string body_;
    uint64_t first_ = 0;
    uint64_t count_ = 0;
    size_t run_ = 0;  // plain frames not written yet
};

}  // namespace eng::recording
