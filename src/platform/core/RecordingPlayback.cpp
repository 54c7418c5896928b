/*
 * Replays the frames of a recording and watches for the first one that ends in another state. The
 * constructor makes one pass over the records for the totals, the launch reading and the end
 * record; a second pass, begun by the first Next, decodes a block at a time while the following
 * block is already held. Next hands out a frame and marks it as under way, the engine runs it, and
 * the end-of-frame hook then compares its check byte and any checkpoint.
 */
#include "platform/core/RecordingPlayback.h"

#include "platform/core/Engine.h"

namespace eng {

using namespace recording;

RecordingPlayback::RecordingPlayback(RecordingReader& reader)
    : reader_(reader), alive_(std::make_shared<RecordingPlayback*>(this)) {
    reader_.Rewind();
    RecordingReader::Record r;
    while (!framesDamaged_ && reader_.Next(r)) {
        switch (r.type) {
            case RecordType::Launch: {
                Cursor c(r.payload);
                uint8_t has;
                uint64_t ticks, boot;
                uint32_t offset;
                std::string_view bootId;
                // The flag is tested last, so a launch record that says it has no reading, or is
                // too short, leaves launch_ empty.
                if (c.U8(has) && c.U64(ticks) && c.U32(offset) && c.U64(boot) && c.Bytes(bootId) && has)
                    launch_ = DeviceClock::LaunchReading{
                        {static_cast<int64_t>(ticks), static_cast<int32_t>(offset), static_cast<int64_t>(boot)},
                        std::string(bootId)};
                break;
            }
            case RecordType::Frames: {
                Cursor c(r.payload);
                uint64_t first = 0, count = 0;
                // Blocks must follow on without a gap or overlap: after blocks of 16 and 16 frames
                // total_ is 32, and the next must start at 32. A refused block adds nothing to
                // total_ and ends the pass.
                if (!c.Varint(first) || !c.Varint(count) || first != total_ || count == 0 ||
                    count > kMaxFramesPerRecord) {
                    framesDamaged_ = true;
                    break;
                }
                total_ += count;
                break;
            }
            case RecordType::End:
                end_ = std::string(r.payload);
                break;
            default:
                break;
        }
    }
    if (framesDamaged_) end_.reset();  // the outputs of frames we do not have
}

RecordingPlayback::~RecordingPlayback() { *alive_ = nullptr; }

void RecordingPlayback::Attach(Engine& engine, std::function<uint8_t()> frameCheck,
                               std::function<uint64_t(uint64_t)> checkpoint) {
    engine_ = &engine;
    frameCheck_ = std::move(frameCheck);
    checkpoint_ = std::move(checkpoint);
    if (launch_) engine.clock().Hold(launch_->clock);
    engine.AddHook(EnginePhase::EndOfFrame, [cell = alive_] {
        if (RecordingPlayback* p = *cell) p->OnFrameEnd();
    });
}

void RecordingPlayback::ReadAhead() {
    haveNext_ = false;
    RecordingReader::Record r;
    while (reader_.Next(r)) {
        if (r.type == RecordType::Frames) {
            // Copied, because the record's payload is only a view that the next read of the reader
            // overwrites.
            nextBlock_.assign(r.payload);
            haveNext_ = true;
            return;
        }
        if (r.type != RecordType::Checkpoint) continue;
        Cursor c(r.payload);
        uint64_t frame, digest;
        // Only those of the frames still to play and in reach (this block and the next):
        // a file of nothing but checkpoints holds no more than that.
        if (c.Varint(frame) && c.U64(digest) && frame >= played_ && frame < decoded_ + kMaxFramesPerRecord)
            checkpoints_[frame] = digest;
    }
}

void RecordingPlayback::EndFrames() {
    // A block that passed its checksum but does not decode: the frames end here.
    framesDamaged_ = true;
    repeat_ = 0;
    haveNext_ = false;
    // With the total brought down to the frames already played, each later Next returns null at
    // its first test.
    total_ = played_;
    end_.reset();
}

bool RecordingPlayback::DecodeNextBlock() {
    // The constructor's pass has moved the reader on, so the first block starts a new pass.
    if (!streaming_) {
        streaming_ = true;
        reader_.Rewind();
        ReadAhead();
    }
    if (!haveNext_ || framesDamaged_) return false;
    // The whole block is checked before a frame of it is played: a malformed one ends the
    // frames where it starts.
    RecordingFrameDecoder check;
    // Frames are stored as differences, so the trial decoder needs the same starting frame.
    // decoder_ itself stays untouched until the block has passed.
    check.previous() = decoder_.previous();
    uint64_t first = 0, count = 0, repeat = 0;
    bool ok = check.Begin(nextBlock_, first, count) && first == decoded_ && count > 0;
    // frame_ serves as scratch here, which is harmless because Next comes here only when its run
    // is used up.
    while (ok && check.Next(frame_, repeat)) {
    }
    if (!ok || check.malformed()) {
        EndFrames();
        return false;
    }
    // decoder_ reads block_ in place, so the swap comes before Begin, and ReadAhead below may then
    // refill nextBlock_ without disturbing the block being played.
    block_.swap(nextBlock_);
    decoder_.Begin(block_, first, count);
    repeat_ = 0;
    decoded_ += count;
    // Checkpoints of frames already played are dropped to keep the map small. ReadAhead must
    // follow the change of decoded_, which sets how far ahead it accepts checkpoints.
    checkpoints_.erase(checkpoints_.begin(), checkpoints_.lower_bound(played_));
    ReadAhead();
    return true;
}

const RecordingFrame* RecordingPlayback::Next() {
    if (played_ >= total_) return nullptr;
    // A run is played from the one decoded frame: with repeat_ at 3, three calls return the same
    // frame_ before the decoder is asked again. The next block is opened only when the decoder
    // gives no more.
    if (repeat_ == 0 && !decoder_.Next(frame_, repeat_) && (!DecodeNextBlock() || !decoder_.Next(frame_, repeat_)))
        return nullptr;
    --repeat_;
    ++played_;
    lastCheck_ = frame_.check;
    if (frame_.hasClock && engine_) engine_->clock().Hold({frame_.utcTicks, frame_.utcOffset, frame_.bootTicks});
    inFrame_ = true;
    return &frame_;
}

// Frames the engine runs without a call of Next are ignored. After the first difference nothing
// more is compared, so that frame stays the answer.
void RecordingPlayback::OnFrameEnd() {
    if (!inFrame_) return;
    inFrame_ = false;
    // Next has already counted this frame, so its index is one less: the first frame ends with
    // played_ at 1 and is frame 0.
    const uint64_t frame = played_ - 1;
    if (firstDiff_) return;
    if (frameCheck_) {
        const uint8_t check = frameCheck_();
        if (check != lastCheck_) {
            firstDiff_ = frame;
            firstDiffWhat_ =
                "the state after it (random draws, objects, messages, call-log lines) is not the recorded one";
            return;
        }
    }
    if (auto it = checkpoints_.find(frame); it != checkpoints_.end() && checkpoint_) {
        ++checkpointsCompared_;
        if (checkpoint_(frame) != it->second) {
            firstDiff_ = frame;
            firstDiffWhat_ = "the store or the data files at its checkpoint are not the recorded ones";
        }
    }
}

}  // namespace eng
