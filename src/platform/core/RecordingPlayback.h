#pragma once
// The engine side of a replay: walks the frames of a recording (read by RecordingReader)
// one at a time, streamed a record at a time from the file and decoded as they are played
// (each block checked whole first), holds the device clock at each frame's reading, and after each frame
// compares the check byte and the checkpoints with the recording, keeping the first
// frame that differs. The caller makes the frame's input calls and runs engine.Frame(dt).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/DeviceClock.h"
#include "platform/core/RecordingFormat.h"
#include "platform/core/RecordingFrameDecoder.h"
#include "platform/core/RecordingReader.h"

namespace eng {

class Engine;

class RecordingPlayback {
public:
    // `reader` must outlive the playback; the playback reads it once to count the frames
    // and find the launch and end records, and again as the frames are played (other
    // readings may come between). Problems in the frame records (a malformed block) end
    // the frames there, as a damaged file would.
    explicit RecordingPlayback(RecordingReader& reader);
    ~RecordingPlayback();
    RecordingPlayback(const RecordingPlayback&) = delete;
    RecordingPlayback& operator=(const RecordingPlayback&) = delete;

    // Holds the clock at the launch reading (when the recording has one; an engine made with
    // launch() holds it already) and hooks the
    // comparison after each frame. frameCheck and checkpoint as in RecordingTapOptions.
    void Attach(Engine& engine, std::function<uint8_t()> frameCheck, std::function<uint64_t(uint64_t)> checkpoint);
    // The next frame, or null at the end of the recorded frames; holds its clock reading.
    const recording::RecordingFrame* Next();

    // The recorded launch reading (a session on the machine's clock): the engine of the
    // replay is made with it (EngineOptions::launchClock) so that it anchors as recorded.
    const std::optional<DeviceClock::LaunchReading>& launch() const { return launch_; }
    uint64_t totalFrames() const { return total_; }
    uint64_t framesPlayed() const { return played_; }
    bool hasEnd() const { return end_.has_value(); }
    const std::string& endJson() const { return *end_; }
    // A frame record that could not be decoded (the frames end before it).
    bool framesDamaged() const { return framesDamaged_; }
    size_t checkpointsCompared() const { return checkpointsCompared_; }

    // The first frame (counted from 0) whose state after it differs, and what differed.
    std::optional<uint64_t> firstDifferentFrame() const { return firstDiff_; }
    const std::string& firstDifference() const { return firstDiffWhat_; }

private:
    void OnFrameEnd();
    bool DecodeNextBlock();
    // Reads on to the next Frames record (kept in nextBlock_), taking the checkpoints met
    // on the way: a block's checkpoints follow it, so they are known before it is played.
    void ReadAhead();
    void EndFrames();

    RecordingReader& reader_;
    Engine* engine_ = nullptr;
    // Frames are read and decoded a block at a time: a long session holds millions.
    bool streaming_ = false;
    bool haveNext_ = false;
    std::string nextBlock_;
    std::string block_;     // the payload being played, which decoder_ reads
    uint64_t decoded_ = 0;  // frames of the blocks begun so far
    recording::RecordingFrameDecoder decoder_;
    recording::RecordingFrame frame_;  // the frame being played
    uint64_t repeat_ = 0;              // times frame_ is still to be played
    uint64_t total_ = 0;
    uint8_t lastCheck_ = 0;
    std::map<uint64_t, uint64_t> checkpoints_;
    std::optional<std::string> end_;
    std::optional<DeviceClock::LaunchReading> launch_;
    std::function<uint8_t()> frameCheck_;
    std::function<uint64_t(uint64_t)> checkpoint_;
    std::shared_ptr<RecordingPlayback*> alive_;  // held by the engine's hook, emptied when this goes
    uint64_t played_ = 0;
    bool inFrame_ = false;
    bool framesDamaged_ = false;
    size_t checkpointsCompared_ = 0;
    std::optional<uint64_t> firstDiff_;
    std::string firstDiffWhat_;
};

}  // namespace eng
