#pragma once
// The engine side of a session recording: attached to an engine, it notes every frame's
// time, the window's input queued before it and (on the machine's clock) one clock
// reading per frame that the frame then sees; after each frame it keeps a check byte of
// cheap state, and every few seconds a checkpoint digest, so that a replay can name the
// first frame that went another way. Frames are written in blocks and flushed with each
// (or those of flushSeconds of wall time together), so a killed session loses at most
// what was not flushed.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/DeviceClock.h"
#include "platform/core/RecordingFormat.h"
#include "platform/core/RecordingFrameEncoder.h"
#include "platform/core/RecordingWriter.h"

namespace eng {

class Engine;

struct RecordingTapOptions {
    size_t framesPerBlock = 16;      // a windowed run: a kill loses at most ~1/4 s
    double flushSeconds = 0;         // wall time between handing blocks to the system (0: each)
    uint64_t checkpointEvery = 600;  // frames between checkpoints
    bool systemClock = false;        // read and hold the machine's clock each frame
    // Reads the machine's clocks once a frame (DeviceClock::ReadSystem unless replaced).
    std::function<DeviceClock::SystemReading()> readClock;
    // A byte of cheap state after a frame, and a stronger digest at a checkpoint (after the
    // frame given, counted from 0); both must be the same functions in the recording and
    // the replay.
    std::function<uint8_t()> frameCheck;
    std::function<uint64_t(uint64_t frame)> checkpoint;
};

class RecordingTap {
public:
    RecordingTap(Engine& engine, RecordingWriter& writer, RecordingTapOptions options);
    ~RecordingTap();
    RecordingTap(const RecordingTap&) = delete;
    RecordingTap& operator=(const RecordingTap&) = delete;

    // Installs the frame tap and the end-of-frame hook and writes the launch reading: the
    // engine's (EngineOptions::launchClock, which its trusted clock anchored on). An engine
    // on the machine's clock made without one gets a reading now, held, but its anchor was
    // the machine's and a replay will not find it again.
    void Attach();
    // One input call of the window, queued for the next frame.
    void AddInput(const RecordedInput& input) { pending_.push_back(input); }
    // Writes what is left of the frames and the End record; the tap stops recording.
    void Finish(const std::string& endJson);
    uint64_t frames() const { return frameIndex_; }

private:
    void OnFrame(float dt);
    void OnFrameEnd();
    void WriteBlock();

    Engine& engine_;
    RecordingWriter& writer_;
    RecordingTapOptions options_;
    // The engine's hook holds this cell, emptied when the tap goes (no atomic per frame).
    std::shared_ptr<RecordingTap*> alive_;
    std::vector<RecordedInput> pending_;
    recording::RecordingFrame current_;  // the frame under way
    recording::RecordingFrameEncoder encoder_;
    uint64_t frameIndex_ = 0;    // frames begun so far
    uint64_t toCheckpoint_ = 0;  // frames left before the next checkpoint
    std::chrono::steady_clock::time_point flushedAt_{};
    bool inFrame_ = false;
    bool finished_ = false;
    std::string scratch_;
};

}  // namespace eng
