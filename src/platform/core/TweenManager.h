#pragma once
// Tweens of the game template: move a transform's world x or y, scale it, rotate it to a
// local rotation; linear or back-in easing; advanced on the physics step (or per frame),
// in scaled time unless told otherwise. A tween whose target (or link) object is
// destroyed is dropped without its completion. Slots are reused: no allocation per tween
// once warm (a completion callback small enough for std::function's buffer).
//
// A visual-only tween (SetVisualOnly: it moves something no rule reads, such as the pieces
// of a smashed ring) writes nothing while visual tweens are skipped (headless: no one
// renders), and a physics-step one is not visited on the steps between its start and its
// end: it waits in a schedule by the step it completes on, worked out with the same float
// sums of `elapsed` a visit per step makes. It keeps its slot, and its completion runs in
// slot order in the same step as before, so the order of everything else is unchanged.
// A change of step length or a freed object wakes the waiting tweens for ordinary visits.
// One made visual-only while skipping, with no delay, waits from the start: its first visit
// (this step's, when the pass has yet to reach its slot, else the next one) is counted
// without being made. Its start value is read once drawing begins (SetSkipVisual(false)).
//
// A wait group is what a caller that skips visual work puts in place of many visual-only
// tweens made together (the pieces of a smashed ring): for each tween a wait in the slot it
// would take, completing on the step it would, moving nothing; one link and one completion
// for all. Unlike the tweens, a wait has no target: it goes with the link alone (the
// pieces are the link's children), and KillAll of a piece does not reach it.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Handle.h"

namespace eng {

class Engine;
class GameObject;
class Transform;
class TweenManager;

enum class Ease : uint8_t { Linear, InBack, OutBack, InQuad, OutQuad, InOutQuad };
float Evaluate(Ease ease, float t);  // t in [0, 1]

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenManager* m, uint32_t index, uint32_t generation) : mgr_(m), index_(index), gen_(generation) {}
    // True once the tween has run to its end. A tween that is gone for another reason
    // (killed, its target destroyed) also reads as complete, so nothing waits forever.
    bool IsComplete() const;
    bool IsActive() const;  // still running
    bool exists() const { return mgr_ != nullptr; }
    TweenHandle& SetEase(Ease e);
    TweenHandle& OnComplete(std::function<void()> fn);
    TweenHandle& SetUpdatePerFrame(bool perFrame = true);
    TweenHandle& SetUnscaled(bool unscaled = true);
    // Drops the tween when this object is destroyed too (the default link is the target).
    TweenHandle& SetLink(const GameObject& owner);
    TweenHandle& SetDelay(float seconds);
    // Nothing but drawing reads what this tween moves (see the top of the file).
    TweenHandle& SetVisualOnly(bool visualOnly = true);
    void Kill(bool complete = false);

private:
    friend class TweenManager;
    TweenManager* mgr_ = nullptr;
    uint32_t index_ = 0;
    uint32_t gen_ = 0;
};

class TweenManager {
public:
    explicit TweenManager(Engine& e);

    TweenHandle MoveX(Transform& t, float worldX, float duration);
    TweenHandle MoveY(Transform& t, float worldY, float duration);
    TweenHandle MoveLocal(Transform& t, const glm::vec3& local, float duration);
    TweenHandle Scale(Transform& t, const glm::vec3& scale, float duration);
    TweenHandle LocalRotate(Transform& t, const glm::quat& localRotation, float duration);
    // Waits sharing `link` and `onComplete`: each AddWait takes the slot a tween made then
    // would and, on the step it would complete, runs onComplete (when `completes`) and frees
    // the slot; all are dropped without completion when `link` is destroyed. KillGroup frees
    // the waits still held, in the order they were added.
    struct Group {
        uint32_t index = 0, generation = 0;  // generation 0: no group
    };
    Group BeginWaitGroup(const GameObject& link, std::function<void()> onComplete);
    void AddWait(Group group, float duration, bool completes);
    struct Wait {
        float duration;
        bool completes;
    };
    void AddWaits(Group group, std::span<const Wait> waits);  // each as AddWait, in order
    void KillGroup(Group group);
    // A float from `from` to `to` delivered to setter each update (UI fills, counters).
    TweenHandle Float(const GameObject& link, float from, float to, float duration, std::function<void(float)> setter);
    void KillAll(const Transform& t);

    void AdvanceFixed(float scaledDt, float unscaledDt);
    // Most frames have no per-frame tween: they cost a test here, not a call.
    void AdvanceFrame(float scaledDt, float unscaledDt) {
        if (active_ != 0 && perFrameRunning_ != 0) Advance(true, scaledDt, unscaledDt);
    }
    size_t activeCount() const { return active_; }
    void Clear();

    // Whether visual-only tweens skip their writes and wait unvisited (on when headless).
    void SetSkipVisual(bool skip);
    bool skipVisual() const { return skipVisual_; }
    // Visual-only physics-step tweens waiting for the step they complete on.
    size_t waitingCount() const { return waiting_; }

private:
    friend class TweenHandle;
    enum class Kind : uint8_t { MoveX, MoveY, MoveLocal, Scale, Rotate, Float, Wait };
    static constexpr uint32_t kNoGroup = UINT32_MAX;
    struct WaitGroup {
        std::shared_ptr<const LifeToken> link;
        std::function<void()> onComplete;
        std::vector<std::pair<uint32_t, uint32_t>> waits;  // slot and generation, in the order added
        uint32_t live = 0;                                 // waits holding a slot
        // The last schedules worked out for its waits (VisitsToEnd from 0), by duration and
        // step length: a break-apart's waits come in a few durations.
        struct Schedule {
            uint32_t duration = 0, dt = 0, visits = 0;
            float before = 0;
        } schedules[2];
        uint32_t nextSchedule = 0;
        uint32_t generation = 1;
        bool inUse = false;
    };
    // Out of line: a wait's free (many a step) keeps its fast path free of what this costs.
    [[gnu::noinline]] void ReleaseGroup(uint32_t index);
    void FreeGroupWait(uint32_t index);  // Free of a group's wait
    uint32_t TakeSlot();                 // a free slot, or a new one at the end
    void ReturnSlot(uint32_t index);     // a slot out of use back on the free list, its generation moved on
    // A group's wait on its visit: dropped, left waiting, or completed and freed.
    void VisitGroupWait(uint32_t index, float dt, bool perFrame);
    // The completing visit of a wait that runs the group's completion.
    [[gnu::noinline]] void CompleteGroupWait(uint32_t index, bool perFrame);
    struct Slot {
        // What every step reads first, together; the rest by kind.
        Kind kind = Kind::MoveX;
        Ease ease = Ease::Linear;
        bool inUse = false, completed = false, perFrame = false, unscaled = false, started = false;
        bool visual = false, waiting = false;
        bool fromRead = false;      // started with its start value read (a skipped visual one is not)
        bool groupCall = false;     // a group's wait that runs the group's completion
        uint32_t group = kNoGroup;  // the wait group it belongs to
        uint32_t generation = 1;
        // While waiting: `elapsed` holds its value after physics step `syncStep`.
        uint64_t syncStep = 0;
        float dueElapsed = 0;  // `elapsed` after the step before the one it completes on
        float from = 0, to = 0, duration = 0, elapsed = 0, delay = 0;
        Transform* target = nullptr;
        std::shared_ptr<const LifeToken> targetLife, linkLife;
        glm::vec3 fromV{0}, toV{0};
        glm::quat fromQ{1, 0, 0, 0}, toQ{1, 0, 0, 0};
        std::function<void(float)> setter;
        std::function<void()> onComplete;
    };
    TweenHandle Create(Kind k, Transform* t, float duration);
    void Advance(bool perFrame, float scaledDt, float unscaledDt);
    void Apply(Slot& s, float eased);
    void Free(uint32_t index);
    void MarkRunning(uint32_t index, bool perFrame) {
        auto& bits = running_[perFrame ? 1 : 0];
        const size_t word = index >> 6;
        if (word >= bits.size()) GrowRunning(word);
        const uint64_t bit = uint64_t{1} << (index & 63);
        if (perFrame && !(bits[word] & bit)) ++perFrameRunning_;
        bits[word] |= bit;
    }
    void ClearRunning(uint32_t index) {
        // Both sets keep the same length (see GrowRunning).
        const size_t word = index >> 6;
        if (word >= running_[0].size()) return;
        const uint64_t bit = uint64_t{1} << (index & 63);
        running_[0][word] &= ~bit;
        if (running_[1][word] & bit) {
            running_[1][word] &= ~bit;
            --perFrameRunning_;
        }
    }
    void GrowRunning(size_t word);
    // The first running slot at or after `from` of one kind, or `end`.
    size_t NextRunning(bool perFrame, size_t from, size_t end) const {
        const auto& bits = running_[perFrame ? 1 : 0];
        size_t word = from >> 6;
        if (word >= bits.size()) return end;
        uint64_t w = bits[word] & (~uint64_t{0} << (from & 63));
        while (true) {
            if (w) {
                const size_t i = (word << 6) + static_cast<size_t>(__builtin_ctzll(w));
                return i < end ? i : end;
            }
            if (++word >= bits.size() || (word << 6) >= end) return end;
            w = bits[word];
        }
    }

    // The waiting schedule of visual-only physics-step tweens: entries in buckets by due
    // step modulo kDueBuckets, so a step looks at its own bucket only. Entries of one step
    // are taken in any order: each wakes its own slot alone, and the visits run in slot
    // order from the running set.
    struct Due {
        uint64_t step;  // the physics step whose visit completes it
        uint32_t index, generation;
    };
    static constexpr size_t kDueBuckets = 128;
    void ClearDue();

    // The replay of a waiting tween's `elapsed += dt` from `elapsed` to its end: the number
    // of visits up to the completing one (0: none within reach), and `elapsed` before it.
    // The same three inputs always give the same result, so recent results are kept.
    struct WaitMemo {
        uint32_t elapsed = 0, duration = 0, dt = 0;
        uint32_t visits = 0;
        float before = 0;
        bool valid = false;
    };
    static constexpr size_t kWaitMemos = 16;
    uint32_t VisitsToEnd(float elapsed, float duration, float dt, float& before);
    // After a visit that left the tween running: wait when nothing is lost by it.
    void MaybeWait(uint32_t index);
    // A visual-only tween not yet visited: wait from its start when nothing is lost by it.
    void WaitFromStart(uint32_t index);
    void ReadFrom(Slot& s);
    // Brings a waiting tween's `elapsed` up to its value after step `step` and puts it back
    // among the running tweens.
    void Wake(Slot& s, uint32_t index, uint64_t step);
    // The last physics step whose visit a waiting tween in this slot would have had by now.
    uint64_t StepDone(size_t index) const;
    // Wakes every waiting tween (see StepDone for how far each one's time is counted).
    void WakeAll();
    // Objects were freed during a completion or setter: the waiting tweens are visited again.
    void CheckFrees();
    void StartFixedPass(float scaledDt, float unscaledDt);
    // This step's entries of the schedule back among the running tweens (out of line: most
    // steps have none).
    [[gnu::noinline]] void WakeDue();

    bool skipVisual_ = true;
    bool inFixedPass_ = false;
    size_t cursor_ = SIZE_MAX;           // the slot a physics-step pass is visiting
    size_t passEnd_ = 0;                 // the slots a physics-step pass looks at: [0, passEnd_)
    uint64_t fixedStep_ = 0;             // physics steps advanced
    float waitDt_[2] = {0.0f, 0.0f};     // the step length waiting tweens count with (scaled, unscaled)
    uint64_t freesSeen_ = 0;             // Engine::freePasses() when last looked at
    std::vector<std::vector<Due>> due_;  // kDueBuckets buckets by step (see Due)
    size_t dueEntries_ = 0;              // in all buckets, stale ones included
    size_t waiting_ = 0;
    WaitMemo waitMemos_[kWaitMemos];

    Engine* engine_;
    std::vector<WaitGroup> groups_;
    std::vector<uint32_t> freeGroups_;
    std::vector<Slot> slots_;
    // Free slots, the last freed on top (taken first): free_[0, freeCount_). It has room for
    // every slot, so a return is a store (the step's many returns pay no growth check).
    std::vector<uint32_t> free_;
    size_t freeCount_ = 0;
    // One bit per slot in use, per kind of update (physics step, frame): a step walks only
    // the tweens that run, in slot order, instead of every slot ever made.
    std::vector<uint64_t> running_[2];
    size_t perFrameRunning_ = 0;  // bits set in running_[1]: a frame pass without any is skipped
    size_t active_ = 0;
};

// The options set on every new tween, here so a break-apart's many pay no calls.
inline TweenHandle& TweenHandle::SetEase(Ease e) {
    if (mgr_ && mgr_->slots_[index_].generation == gen_) mgr_->slots_[index_].ease = e;
    return *this;
}
inline TweenHandle& TweenHandle::SetVisualOnly(bool visualOnly) {
    if (!mgr_) return *this;
    TweenManager::Slot& s = mgr_->slots_[index_];
    if (s.generation != gen_) return *this;
    if (s.waiting && !visualOnly) mgr_->Wake(s, index_, mgr_->StepDone(index_));
    s.visual = visualOnly;
    if (visualOnly && mgr_->skipVisual_ && !s.started) mgr_->WaitFromStart(index_);
    return *this;
}

}  // namespace eng
