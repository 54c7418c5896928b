#include "platform/core/RecordingTap.h"

#include "platform/core/Engine.h"

namespace eng {

using namespace recording;

RecordingTap::RecordingTap(Engine& engine, RecordingWriter& writer, RecordingTapOptions options)
    : engine_(engine), writer_(writer), options_(std::move(options)), alive_(std::make_shared<RecordingTap*>(this)) {
    if (options_.framesPerBlock == 0) options_.framesPerBlock = 1;
    if (!options_.readClock) options_.readClock = &DeviceClock::ReadSystem;
    toCheckpoint_ = options_.checkpoint ? options_.checkpointEvery : 0;
}

// The engine may be gone already (it is made after the session): nothing of it is touched
// here; Finish takes the tap out of an engine that lives on.
RecordingTap::~RecordingTap() { *alive_ = nullptr; }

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
    engine_.AddHook(EnginePhase::EndOfFrame, [cell = alive_] {
        if (RecordingTap* tap = *cell) tap->OnFrameEnd();
    });
}

void RecordingTap::OnFrame(float dt) {
    if (finished_) return;
    if (inFrame_) {
        // A frame whose end never came (it threw): kept as it began, with no check.
        current_.check = 0;
        encoder_.Add(current_, frameIndex_ - 1);
    }
    current_.dt = dt;
    if (!current_.inputs.empty() || !pending_.empty()) {
        current_.inputs.clear();
        current_.inputs.swap(pending_);  // the input queued before this frame; the queue starts empty
    }
    current_.hasClock = options_.systemClock;
    if (options_.systemClock) {
        const auto r = options_.readClock();
        engine_.clock().Hold(r);
        current_.utcTicks = r.utcTicks;
        current_.utcOffset = r.utcOffsetSeconds;
        current_.bootTicks = r.bootTicks;
    }
    ++frameIndex_;
    inFrame_ = true;
}

void RecordingTap::OnFrameEnd() {
    if (finished_ || !inFrame_) return;
    inFrame_ = false;
    current_.check = options_.frameCheck ? options_.frameCheck() : 0;
    encoder_.Add(current_, frameIndex_ - 1);
    const bool checkpoint = toCheckpoint_ > 0 && --toCheckpoint_ == 0;
    if (checkpoint) toCheckpoint_ = options_.checkpointEvery;
    const bool write = encoder_.count() >= options_.framesPerBlock || checkpoint;
    if (write) WriteBlock();
    if (checkpoint) {
        scratch_.clear();
        PutVarint(scratch_, frameIndex_ - 1);
        PutU64(scratch_, options_.checkpoint(frameIndex_ - 1));
        writer_.Append(RecordType::Checkpoint, scratch_);
    }
    // The block and its checkpoint in one write, or with those of the next blocks.
    if (!write) return;
    if (options_.flushSeconds <= 0) {
        writer_.Flush();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - flushedAt_ >= std::chrono::duration<double>(options_.flushSeconds)) {
        writer_.Flush();
        flushedAt_ = now;
    }
}

void RecordingTap::WriteBlock() {
    if (encoder_.count() == 0) return;
    scratch_.clear();
    encoder_.Take(scratch_);
    writer_.Append(RecordType::Frames, scratch_);
}

void RecordingTap::Finish(const std::string& endJson) {
    if (finished_) return;
    // A frame cut off before its end (the window closed inside it) is not kept.
    if (inFrame_) {
        inFrame_ = false;
        --frameIndex_;
    }
    WriteBlock();
    finished_ = true;
    writer_.Append(RecordType::End, endJson);
    writer_.Flush();
    engine_.SetFrameTap(nullptr);
}

}  // namespace eng
