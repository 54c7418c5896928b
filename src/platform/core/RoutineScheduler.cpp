/*
 * Runs coroutines from wait to wait. Start puts the outermost frame in a record and resumes it; an
 * awaiter then parks the innermost suspended frame through Park, and ResumeFrame or
 * ResumeFixedStep picks it up when due. Nested routines share the record of their root, so one
 * slot stands for the whole chain. Slots are reused, and a generation number tells a stale handle
 * or parked entry from the current user of the slot.
 */
#include "platform/core/RoutineScheduler.h"

#include "platform/core/Component.h"

namespace eng {

void Routine::WaitAwaiter::await_suspend(std::coroutine_handle<> h) const {
    promise->scheduler->Park(promise->record, h, kind, seconds);
}

// The child inherits the scheduler and record, so a wait inside it parks the same record with the
// child as leaf. Returning the child's handle starts it directly, without going back through the
// scheduler.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(std::coroutine_handle<> h) noexcept {
    auto& cp = child.promise();
    cp.scheduler = parent->scheduler;
    cp.record = parent->record;
    cp.continuation = h;
    return child;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    // A nested routine hands control to the parent that awaited it. Only the outermost one has no
    // continuation and marks the record finished; its frame is destroyed later, by Resume, once
    // control has left it.
    if (p.continuation) return p.continuation;
    if (p.scheduler) p.scheduler->Finished(p.record);
    return std::noop_coroutine();
}

bool RoutineHandle::IsRunning() const { return scheduler_ && scheduler_->IsRunning(index_, generation_); }
void RoutineHandle::Stop() {
    if (scheduler_) scheduler_->Stop(index_, generation_);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
    // A frame that is executing must not be destroyed, so a running record is passed over.
    for (uint32_t i = 0; i < records_.size(); ++i)
        if (records_[i].inUse && !records_[i].running) Release(i);
    frameList_.clear();
    fixedList_.clear();
    nextFrameParked_ = false;
    earliestScaled_ = earliestReal_ = kNever;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    // This reference is good only until Resume, since the routine may start others and grow
    // records_.
    Record& r = records_[index];
    r.root = h;
    r.leaf = h;
    r.owner = owner;
    // Holding the life token lets OwnerValid ask whether the owner is alive without touching the
    // owner itself.
    r.ownerLife = owner ? owner->Life() : nullptr;
    if (owner) owner->routineOwnerOf_ = this;
    r.epoch = owner ? owner->routineEpoch() : 0;
    r.inUse = true;
    r.finished = false;
    r.stopRequested = false;
    r.running = false;
    h.promise().scheduler = this;
    h.promise().record = index;
    ++active_;
    // Made before the first run: if the routine ends without waiting, its slot is released and the
    // generation moves on, so the caller gets a handle that reports not running.
    const RoutineHandle handle(this, index, r.generation);
    Resume(index);
    return handle;
}

bool RoutineScheduler::OwnerValid(const Record& r) const {
    if (!r.ownerLife) return true;
    // The alive test must come first, as the owner pointer may dangle after it fails. A changed
    // epoch means that the owner has dropped the routines it had at that time.
    return r.ownerLife->alive && r.owner->routineEpoch() == r.epoch;
}

bool RoutineScheduler::IsRunning(uint32_t index, uint32_t generation) const {
    if (index >= records_.size()) return false;
    const Record& r = records_[index];
    return r.inUse && r.generation == generation && !r.finished && !r.stopRequested && OwnerValid(r);
}

void RoutineScheduler::Stop(uint32_t index, uint32_t generation) {
    if (index >= records_.size()) return;
    Record& r = records_[index];
    if (!r.inUse || r.generation != generation) return;
    if (r.running)
        r.stopRequested = true;  // stopping itself: freed once it suspends
    else
        Kill(index);
}

void RoutineScheduler::Park(uint32_t record, std::coroutine_handle<> leaf, WaitKind kind, double seconds) {
    Record& r = records_[record];
    r.leaf = leaf;
    r.kind = kind;
    switch (kind) {
        case WaitKind::Seconds:
            // The wake time is absolute: a wait of 1.5 begun at scaled time 10 gives 11.5. Without
            // a clock, time counts from 0.
            r.wakeAt = (scaledTime_ ? *scaledTime_ : 0) + seconds;
            break;
        case WaitKind::RealSeconds:
            r.wakeAt = (realTime_ ? *realTime_ : 0) + seconds;
            break;
        default:
            r.wakeAt = 0;
            break;
    }
    if (kind == WaitKind::FixedStep) {
        // The generation goes along so that the entry is ignored if the slot is released, even
        // when another routine has taken it since.
        fixedList_.push_back({record, r.generation});
    } else {
        frameList_.push_back({record, r.generation});
        NoteFrameWait(r);
    }
}

void RoutineScheduler::NoteFrameWait(const Record& r) {
    switch (r.kind) {
        case WaitKind::Frame:
            nextFrameParked_ = true;
            break;
        case WaitKind::Seconds:
            if (r.wakeAt < earliestScaled_) earliestScaled_ = r.wakeAt;
            break;
        case WaitKind::RealSeconds:
            if (r.wakeAt < earliestReal_) earliestReal_ = r.wakeAt;
            break;
        default:
            break;
    }
}

void RoutineScheduler::Finished(uint32_t record) { records_[record].finished = true; }

void RoutineScheduler::Resume(uint32_t index) {
    records_[index].running = true;
    std::coroutine_handle<> leaf = records_[index].leaf;  // not const: some libraries' resume() is not
    leaf.resume();
    // records_ may have grown during the resume: index again.
    Record& r = records_[index];
    r.running = false;
    // Both flags are acted on only here, after the coroutine has suspended and its frame may be
    // destroyed.
    if (r.finished || r.stopRequested) Kill(index);
}

void RoutineScheduler::Kill(uint32_t index) {
    Record& r = records_[index];
    if (!r.inUse) return;
    r.finished = true;  // parked entries in the wait lists are skipped from now on
    Release(index);
}

void RoutineScheduler::Release(uint32_t index) {
    Record& r = records_[index];
    Routine::Handle root = r.root;
    r.root = {};
    r.leaf = {};
    r.owner = nullptr;
    r.ownerLife.reset();
    r.inUse = false;
    // Makes every handle and parked entry of the old routine stale before the slot can be reused.
    ++r.generation;
    --active_;
    free_.push_back(index);
    // Destroyed last, from a local copy: destructors in the frame may call back into the scheduler
    // and move records_. Destroying the root also frees nested routines, since each ChildAwaiter
    // owns its child.
    if (root) root.destroy();
}

template <class IsDue>
void RoutineScheduler::ResumeParked(std::vector<Parked>& list, IsDue isDue) {
    if (list.empty()) return;
    // Routines parked while this pass runs wait for the next one.
    scratch_.swap(list);
    list.clear();
    for (size_t i = 0; i < scratch_.size(); ++i) {
        const uint32_t idx = scratch_[i].index;
        Record& r = records_[idx];
        // Checked at each entry, because a routine resumed earlier in this pass may have stopped
        // this one.
        if (!r.inUse || r.finished || r.generation != scratch_[i].generation) continue;
        if (!OwnerValid(r)) {
            Kill(idx);
            continue;
        }
        if (!isDue(r)) {
            list.push_back(scratch_[i]);
            continue;
        }
        Resume(idx);
    }
    scratch_.clear();
}

void RoutineScheduler::ResumeFrame(double scaledTime, double realTime) {
    if (frameList_.empty()) return;
    // Most frames every parked routine waits for a later time (the rounding of x - 1e-9
    // keeps the order of x, so the earliest bounds them all).
    if (ownerStops_ == ownerStopsChecked_ && !nextFrameParked_ && !(scaledTime >= earliestScaled_ - 1e-9) &&
        !(realTime >= earliestReal_ - 1e-9))
        return;
    // The pass notes again what stays parked (and what is parked meanwhile).
    ownerStopsChecked_ = ownerStops_;
    // The stop count was copied before the pass, so an owner stopped during it leaves the counts
    // unequal and the next frame walks the list again.
    nextFrameParked_ = false;
    earliestScaled_ = earliestReal_ = kNever;
    ResumeParked(frameList_, [&](const Record& r) {
        // The 1e-9 margin absorbs rounding in summed frame times: a wake time of 2.0 is due at
        // 1.9999999995.
        const bool due = r.kind == WaitKind::Frame || (r.kind == WaitKind::Seconds && scaledTime >= r.wakeAt - 1e-9) ||
                         (r.kind == WaitKind::RealSeconds && realTime >= r.wakeAt - 1e-9);
        if (!due) NoteFrameWait(r);
        return due;
    });
}

void RoutineScheduler::ResumeFixedStep() {
    ResumeParked(fixedList_, [](const Record&) { return true; });
}

}  // namespace eng
