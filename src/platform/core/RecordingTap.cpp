#include "platform/core/RecordingTap.h"

#include "platform/core/Engine.h"

namespace eng {

using namespace recording;

RecordingTap::RecordingTap(Engine& engine, RecordingWriter& writer, RecordingTapOptions options)
    : engine_(engine), writer_(writer), options_(std::move(options)), alive_(std::make_shared<RecordingTap*>(this)) {
    if (options_.framesPerBlock == 0) options_.framesPerBlock = 1;
    if (!options_.readClock) options_.readClock = &DeviceClock::ReadSystem;
}

// The engine may be gone already (it is made after the session): nothing is touched here;
// Finish takes the tap out of an engine that lives on.
RecordingTap::~RecordingTap() = default;

void RecordingTap::Attach() {
    std::string launch;
    if (options_.systemClock) {
        const auto& given = engine_.options().launchClock;
        const DeviceClock::LaunchReading r = given ? *given : DeviceClock::ReadLaunch();
        engine_.clock().Hold(r.clock);
        PutU8(launch, 1);
        PutU64(launch, static_cast<uint64_t>(r.clock.utcTicks));
        PutU32(launch, static_cast<uint32_t>(r.clock.utcOffsetSeconds));
        PutU64(launch, static_cast<uint64_t>(r.clock.bootTicks));
        PutBytes(launch, r.bootId);
    } else {
        PutU8(launch, 0);
        PutU64(launch, 0);
        PutU32(launch, 0);
        PutU64(launch, 0);
        PutBytes(launch, "");
    }
    writer_.Append(RecordType::Launch, launch);
    writer_.Flush();
    engine_.SetFrameTap([this](float dt) { OnFrame(dt); });
    std::weak_ptr<RecordingTap*> weak = alive_;
    engine_.AddHook(EnginePhase::EndOfFrame, [weak] {
        if (auto p = weak.lock()) (*p)->OnFrameEnd();
    });
}

void RecordingTap::OnFrame(float dt) {
    if (finished_) return;
    RecordingFrame f;
    f.dt = dt;
    f.inputs.swap(pending_);
    if (options_.systemClock) {
        const auto r = options_.readClock();
        engine_.clock().Hold(r);
        f.hasClock = true;
        f.utcTicks = r.utcTicks;
        f.utcOffset = r.utcOffsetSeconds;
        f.bootTicks = r.bootTicks;
    }
    if (block_.empty()) blockFirst_ = frameIndex_;
    block_.push_back(std::move(f));
    ++frameIndex_;
    inFrame_ = true;
}

void RecordingTap::OnFrameEnd() {
    if (finished_ || !inFrame_) return;
    inFrame_ = false;
    if (options_.frameCheck) block_.back().check = options_.frameCheck();
    const bool checkpoint =
        options_.checkpoint && options_.checkpointEvery > 0 && frameIndex_ % options_.checkpointEvery == 0;
    if (block_.size() >= options_.framesPerBlock || checkpoint) WriteBlock();
    if (checkpoint) {
        scratch_.clear();
        PutVarint(scratch_, frameIndex_ - 1);
        PutU64(scratch_, options_.checkpoint());
        writer_.Append(RecordType::Checkpoint, scratch_);
    }
    if (checkpoint) writer_.Flush();
}

void RecordingTap::WriteBlock() {
    if (block_.empty()) return;
    scratch_.clear();
    EncodeFrames(scratch_, blockFirst_, block_, previous_);
    writer_.Append(RecordType::Frames, scratch_);
    writer_.Flush();
    block_.clear();
}

void RecordingTap::Finish(const std::string& endJson) {
    if (finished_) return;
    // A frame cut off before its end (the window closed inside it) is not kept.
    if (inFrame_ && !block_.empty()) {
        block_.pop_back();
        --frameIndex_;
    }
    WriteBlock();
    finished_ = true;
    writer_.Append(RecordType::End, endJson);
    writer_.Flush();
    engine_.SetFrameTap(nullptr);
}

}  // namespace eng
