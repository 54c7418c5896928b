// TweenManager: tweens in slots, advanced on the physics step or per frame.
//
// Sections:
//   easing                          Evaluate
//   handle                          IsComplete, IsActive, the Set... options (SetEase and
//                                   SetVisualOnly in the header), Kill
//   waiting visual tweens           SetSkipVisual, StepDone, Wake, WakeAll, ClearDue, CheckFrees,
//                                   VisitsToEnd, MaybeWait, WaitFromStart, ReadFrom,
//                                   StartFixedPass, WakeDue (visited only on the step they finish)
//   slots                           Create, GrowRunning, Free (MarkRunning, ClearRunning and
//                                   NextRunning are in the header)
//   kinds                           MoveX, MoveY, MoveLocal, Scale, LocalRotate, Float, KillAll, Clear
//   wait groups                     BeginWaitGroup, AddWait(s), KillGroup, FreeGroupWait,
//                                   ReleaseGroup, VisitGroupWait, CompleteGroupWait
//   advancing                       AdvanceFixed (AdvanceFrame in the header), Apply, Advance

#include "platform/core/TweenManager.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/base/MathUtil.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace eng {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float s = 1.70158f;  // the usual overshoot of back easing
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InBack:
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            const float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

// ---- handle

bool TweenHandle::IsComplete() const {
    if (!mgr_) return false;
    const auto& s = mgr_->slots_[index_];
    if (s.generation != gen_) return true;
    return s.completed;
}

bool TweenHandle::IsActive() const {
    if (!mgr_) return false;
    const auto& s = mgr_->slots_[index_];
    return s.generation == gen_ && s.inUse && !s.completed;
}

#define ZINDLE_TWEEN_SLOT()                                             \
    if (!mgr_ || mgr_->slots_[index_].generation != gen_) return *this; \
    auto& s = mgr_->slots_[index_]

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    ZINDLE_TWEEN_SLOT();
    s.onComplete = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::SetUpdatePerFrame(bool perFrame) {
    ZINDLE_TWEEN_SLOT();
    if (s.waiting) mgr_->Wake(s, index_, mgr_->StepDone(index_));
    s.perFrame = perFrame;
    if (s.inUse) {
        mgr_->ClearRunning(index_);
        mgr_->MarkRunning(index_, perFrame);
    }
    return *this;
}
TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
    ZINDLE_TWEEN_SLOT();
    if (s.waiting) mgr_->Wake(s, index_, mgr_->StepDone(index_));
    s.unscaled = unscaled;
    return *this;
}
TweenHandle& TweenHandle::SetLink(const GameObject& owner) {
    ZINDLE_TWEEN_SLOT();
    s.linkLife = owner.Life();
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    ZINDLE_TWEEN_SLOT();
    if (s.waiting) mgr_->Wake(s, index_, mgr_->StepDone(index_));
    s.delay = std::max(0.0f, seconds);
    return *this;
}
#undef ZINDLE_TWEEN_SLOT

void TweenHandle::Kill(bool complete) {
    if (!mgr_ || mgr_->slots_[index_].generation != gen_ || !mgr_->slots_[index_].inUse) return;
    auto& s = mgr_->slots_[index_];
    if (complete && !s.completed) {
        if (!(s.visual && mgr_->skipVisual_)) mgr_->Apply(s, 1.0f);
        s.completed = true;
        auto fn = std::move(s.onComplete);
        mgr_->Free(index_);
        if (fn) fn();
        return;
    }
    mgr_->Free(index_);
}

// ---- manager

TweenManager::TweenManager(Engine& e) : engine_(&e) {
    due_.resize(kDueBuckets);
    skipVisual_ = e.options().headless;
    freesSeen_ = e.freePasses();
}

void TweenManager::SetSkipVisual(bool skip) {
    if (!skip && waiting_ > 0) WakeAll();
    if (!skip && skipVisual_) {
        // Drawn from here: a visual tween started while skipped moves from where it is now.
        for (Slot& s : slots_)
            if (s.inUse && s.started && !s.fromRead) ReadFrom(s);
    }
    skipVisual_ = skip;
}

uint64_t TweenManager::StepDone(size_t index) const {
    // In a physics-step pass the slots before the cursor had this step's visit already.
    if (!inFixedPass_ || index < cursor_) return fixedStep_;
    return fixedStep_ - 1;
}

void TweenManager::Wake(Slot& s, uint32_t index, uint64_t step) {
    const float dt = waitDt_[s.unscaled ? 1 : 0];
    // The same additions, one per step, that visits would have made.
    for (uint64_t k = s.syncStep; k < step; ++k) s.elapsed += dt;
    s.syncStep = step;
    s.waiting = false;
    --waiting_;
    MarkRunning(index, false);
}

void TweenManager::WakeAll() {
    if (dueEntries_ > 0) {
        for (const auto& bucket : due_)
            for (const Due& d : bucket) {
                Slot& s = slots_[d.index];
                if (s.generation == d.generation && s.waiting) Wake(s, d.index, StepDone(d.index));
            }
    }
    ClearDue();
}

void TweenManager::ClearDue() {
    if (dueEntries_ == 0) return;
    for (auto& bucket : due_) bucket.clear();
    dueEntries_ = 0;
}

void TweenManager::CheckFrees() {
    if (waiting_ == 0) return;
    const uint64_t frees = engine_->freePasses();
    if (frees == freesSeen_) return;
    // A waiting tween's object may be gone: it must be dropped on its ordinary visit.
    freesSeen_ = frees;
    WakeAll();
}

uint32_t TweenManager::VisitsToEnd(float elapsed, float duration, float dt, float& before) {
    const auto eb = std::bit_cast<uint32_t>(elapsed), db = std::bit_cast<uint32_t>(duration),
               tb = std::bit_cast<uint32_t>(dt);
    // Keyed by the bits: equal bits, equal sums (a -0 or a NaN merely misses).
    const uint32_t h = (eb * 0x9E3779B1u) ^ (db * 0x85EBCA77u) ^ (tb * 0xC2B2AE3Du);
    WaitMemo& m = waitMemos_[(h >> 24) % kWaitMemos];
    if (m.valid && m.elapsed == eb && m.duration == db && m.dt == tb) {
        before = m.before;
        return m.visits;
    }
    // The visit that completes it: the first whose sum reaches the end, as Advance tests it.
    constexpr uint32_t kMaxWait = 1u << 20;
    float e = elapsed, b = e;
    uint32_t visits = 0;
    while (true) {
        if (visits == kMaxWait) {
            visits = 0;
            break;
        }
        ++visits;
        b = e;
        e += dt;
        if (e >= duration - 1e-6f) break;
    }
    m = WaitMemo{eb, db, tb, visits, b, true};
    before = b;
    return visits;
}

void TweenManager::MaybeWait(uint32_t index) {
    Slot& s = slots_[index];
    if (s.delay > 0 || !s.started) return;
    const float dt = waitDt_[s.unscaled ? 1 : 0];
    if (!(dt > 0)) return;  // time stands still: it completes on no step we can name
    float before = 0;
    const uint32_t visits = VisitsToEnd(s.elapsed, s.duration, dt, before);
    if (visits == 0) return;
    const uint64_t step = fixedStep_ + visits;
    s.dueElapsed = before;  // its time when woken for that step
    s.syncStep = fixedStep_;
    s.waiting = true;
    ++waiting_;
    ClearRunning(index);
    due_[step % kDueBuckets].push_back(Due{step, index, s.generation});
    ++dueEntries_;
}

void TweenManager::WaitFromStart(uint32_t index) {
    Slot& s = slots_[index];
    if (s.waiting || !s.inUse || s.completed || s.perFrame || s.delay > 0) return;
    const float dt = waitDt_[s.unscaled ? 1 : 0];
    if (!(dt > 0)) return;  // no step length known yet: its first visit works it out
    // Its first visit is in this pass when the pass has yet to reach its slot (a slot past
    // the pass's end starts next step, as Advance reads the set), else in the next step.
    const bool thisPass = inFixedPass_ && index > cursor_ && index < passEnd_;
    const uint64_t last = thisPass ? fixedStep_ - 1 : fixedStep_;  // the last step it counts as had
    float before = 0;
    const uint32_t visits = VisitsToEnd(0.0f, s.duration, dt, before);
    if (visits == 0) return;
    const uint64_t step = last + visits;
    if (step <= fixedStep_) return;  // completes on this pass's visit
    s.dueElapsed = before;
    s.syncStep = last;
    s.waiting = true;
    ++waiting_;
    ClearRunning(index);
    due_[step % kDueBuckets].push_back(Due{step, index, s.generation});
    ++dueEntries_;
}

void TweenManager::ReadFrom(Slot& s) {
    s.fromRead = true;
    Transform* t = s.target;
    if (!t) return;
    // Only the world moves read the world position (its cache fills on demand).
    if (s.kind == Kind::MoveX) s.from = t->position().x;
    if (s.kind == Kind::MoveY) s.from = t->position().y;
    if (s.kind == Kind::MoveLocal) s.fromV = t->localPosition();
    if (s.kind == Kind::Scale) s.fromV = t->localScale();
    if (s.kind == Kind::Rotate) s.fromQ = t->localRotation();
}

void TweenManager::StartFixedPass(float scaledDt, float unscaledDt) {
    ++fixedStep_;
    inFixedPass_ = true;
    cursor_ = 0;
    passEnd_ = 0;  // set when the pass begins its visits
    if (waiting_ > 0) {
        const uint64_t frees = engine_->freePasses();
        if (frees != freesSeen_ || scaledDt != waitDt_[0] || unscaledDt != waitDt_[1]) {
            // The schedule was worked out for other step lengths, or objects were freed.
            WakeAll();
        } else if (!due_[fixedStep_ % kDueBuckets].empty()) {
            WakeDue();
        }
    } else if (dueEntries_ > 0) {
        ClearDue();  // only stale entries can be left
    }
    freesSeen_ = engine_->freePasses();
    waitDt_[0] = scaledDt;
    waitDt_[1] = unscaledDt;
}

void TweenManager::WakeDue() {
    // Every entry is taken on its own step (a wake-up empties the buckets), so this step's
    // bucket holds this step's entries and later laps' ones.
    auto& bucket = due_[fixedStep_ % kDueBuckets];
    size_t kept = 0;
    for (size_t k = 0; k < bucket.size(); ++k) {
        const Due d = bucket[k];
        if (d.step > fixedStep_) {
            bucket[kept++] = d;
            continue;
        }
        Slot& s = slots_[d.index];
        if (s.generation != d.generation || !s.waiting) continue;
        // The sum MaybeWait already made for this step (Wake would repeat it).
        s.elapsed = s.dueElapsed;
        s.syncStep = fixedStep_ - 1;
        s.waiting = false;
        --waiting_;
        MarkRunning(d.index, false);
    }
    dueEntries_ -= bucket.size() - kept;
    bucket.resize(kept);
}

TweenHandle TweenManager::Create(Kind k, Transform* t, float duration) {
    const uint32_t index = TakeSlot();
    Slot& s = slots_[index];
    const uint32_t gen = s.generation;
    s.kind = k;
    s.ease = Ease::Linear;
    s.inUse = true;
    s.completed = false;
    s.perFrame = false;
    s.unscaled = false;
    s.started = false;
    s.fromRead = false;
    s.target = t;
    s.targetLife = t ? t->gameObject().Life() : nullptr;
    s.linkLife.reset();
    s.duration = std::max(0.0f, duration);
    s.elapsed = 0;
    s.delay = 0;
    s.setter = nullptr;
    s.onComplete = nullptr;
    MarkRunning(index, false);
    ++active_;
    return TweenHandle(this, index, gen);
}

void TweenManager::GrowRunning(size_t word) {
    // Both sets keep the same length, so one growth covers every later mark.
    running_[0].resize(word + 1, 0);
    running_[1].resize(word + 1, 0);
}

void TweenManager::Free(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.inUse) return;
    if (s.group != kNoGroup) {
        FreeGroupWait(index);
        return;
    }
    s.inUse = false;
    s.target = nullptr;
    s.targetLife.reset();
    s.linkLife.reset();
    s.setter = nullptr;
    s.onComplete = nullptr;
    ReturnSlot(index);
}

TweenHandle TweenManager::MoveX(Transform& t, float worldX, float duration) {
    auto h = Create(Kind::MoveX, &t, duration);
    slots_[h.index_].to = worldX;
    return h;
}

TweenHandle TweenManager::MoveY(Transform& t, float worldY, float duration) {
    auto h = Create(Kind::MoveY, &t, duration);
    slots_[h.index_].to = worldY;
    return h;
}

TweenHandle TweenManager::MoveLocal(Transform& t, const glm::vec3& local, float duration) {
    auto h = Create(Kind::MoveLocal, &t, duration);
    slots_[h.index_].toV = local;
    return h;
}

TweenHandle TweenManager::Scale(Transform& t, const glm::vec3& scale, float duration) {
    auto h = Create(Kind::Scale, &t, duration);
    slots_[h.index_].toV = scale;
    return h;
}

TweenHandle TweenManager::LocalRotate(Transform& t, const glm::quat& localRotation, float duration) {
    auto h = Create(Kind::Rotate, &t, duration);
    slots_[h.index_].toQ = localRotation;
    return h;
}

TweenHandle TweenManager::Float(const GameObject& link, float from, float to, float duration,
                                std::function<void(float)> setter) {
    auto h = Create(Kind::Float, nullptr, duration);
    Slot& s = slots_[h.index_];
    s.linkLife = link.Life();
    s.from = from;
    s.to = to;
    s.setter = std::move(setter);
    return h;
}

void TweenManager::KillAll(const Transform& t) {
    if (active_ == 0) return;
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].inUse && slots_[i].target == &t) Free(i);
}

void TweenManager::Clear() {
    for (uint32_t i = 0; i < slots_.size(); ++i) Free(i);
    for (uint32_t g = 0; g < groups_.size(); ++g)
        if (groups_[g].inUse) ReleaseGroup(g);
}

// ---- wait groups

TweenManager::Group TweenManager::BeginWaitGroup(const GameObject& link, std::function<void()> onComplete) {
    uint32_t index;
    if (!freeGroups_.empty()) {
        index = freeGroups_.back();
        freeGroups_.pop_back();
    } else {
        index = static_cast<uint32_t>(groups_.size());
        groups_.emplace_back();
    }
    WaitGroup& g = groups_[index];
    g.link = link.Life();
    g.onComplete = std::move(onComplete);
    g.waits.clear();
    g.live = 0;
    g.schedules[0] = g.schedules[1] = {};
    g.inUse = true;
    return Group{index, g.generation};
}

void TweenManager::AddWait(Group group, float duration, bool completes) {
    const Wait wait{duration, completes};
    AddWaits(group, std::span<const Wait>(&wait, 1));
}

void TweenManager::AddWaits(Group group, std::span<const Wait> waits) {
    if (group.index >= groups_.size()) return;
    WaitGroup& g = groups_[group.index];
    if (g.generation != group.generation || !g.inUse) return;
    g.waits.reserve(g.waits.size() + waits.size());
    g.live += static_cast<uint32_t>(waits.size());
    active_ += waits.size();
    // They move nothing, so they wait from the start whether drawn or not (as WaitFromStart
    // does), for as many steps as VisitsToEnd gives from 0.
    const float dt = waitDt_[0];
    const auto tb = std::bit_cast<uint32_t>(dt);
    for (const Wait& w : waits) {
        const uint32_t index = TakeSlot();
        // A freed slot holds no target, link, setter or completion: only the rest is set.
        Slot& s = slots_[index];
        s.kind = Kind::Wait;
        s.ease = Ease::Linear;
        s.inUse = true;
        s.completed = s.perFrame = s.unscaled = s.started = s.fromRead = false;
        s.visual = true;
        s.duration = std::max(0.0f, w.duration);
        s.elapsed = 0;
        s.delay = 0;
        s.group = group.index;
        s.groupCall = w.completes;
        g.waits.emplace_back(index, s.generation);
        if (dt > 0) {
            const auto db = std::bit_cast<uint32_t>(s.duration);
            WaitGroup::Schedule* sc = nullptr;
            for (WaitGroup::Schedule& c : g.schedules)
                if (c.duration == db && c.dt == tb) sc = &c;
            if (!sc) {
                sc = &g.schedules[g.nextSchedule];
                g.nextSchedule ^= 1;
                sc->duration = db;
                sc->dt = tb;
                sc->visits = VisitsToEnd(0.0f, s.duration, dt, sc->before);
            }
            const bool thisPass = inFixedPass_ && index > cursor_ && index < passEnd_;
            const uint64_t last = thisPass ? fixedStep_ - 1 : fixedStep_;
            const uint64_t step = last + sc->visits;
            if (sc->visits != 0 && step > fixedStep_) {
                s.dueElapsed = sc->before;
                s.syncStep = last;
                s.waiting = true;
                ++waiting_;
                due_[step % kDueBuckets].push_back(Due{step, index, s.generation});
                ++dueEntries_;
                continue;
            }
        }
        MarkRunning(index, false);
    }
}

void TweenManager::KillGroup(Group group) {
    if (group.index >= groups_.size()) return;
    WaitGroup& g = groups_[group.index];
    if (g.generation != group.generation || !g.inUse) return;
    // Freeing the last held wait releases the group (its list is left as it is till reuse).
    for (const auto& [index, generation] : g.waits) {
        if (!g.inUse) break;
        if (slots_[index].inUse && slots_[index].generation == generation) FreeGroupWait(index);
    }
    if (g.inUse && g.generation == group.generation) ReleaseGroup(group.index);
}

void TweenManager::FreeGroupWait(uint32_t index) {
    // A group's wait holds nothing of its own: the group holds link and completion.
    Slot& s = slots_[index];
    const uint32_t gi = s.group;
    s.group = kNoGroup;
    s.inUse = false;
    ReturnSlot(index);
    if (--groups_[gi].live == 0) ReleaseGroup(gi);
}

uint32_t TweenManager::TakeSlot() {
    if (freeCount_ == 0) {
        slots_.emplace_back();
        free_.resize(slots_.size());  // room for every slot: ReturnSlot never grows it
        return static_cast<uint32_t>(slots_.size() - 1);
    }
    return free_[--freeCount_];
}

void TweenManager::ReturnSlot(uint32_t index) {
    Slot& s = slots_[index];
    if (s.waiting) {
        s.waiting = false;
        --waiting_;
    }
    s.visual = false;
    ++s.generation;
    --active_;
    ClearRunning(index);
    free_[freeCount_++] = index;
}

void TweenManager::ReleaseGroup(uint32_t index) {
    WaitGroup& g = groups_[index];
    g.link.reset();
    g.onComplete = nullptr;
    g.inUse = false;
    ++g.generation;
    freeGroups_.push_back(index);
}

void TweenManager::VisitGroupWait(uint32_t i, float dt, bool perFrame) {
    Slot& s = slots_[i];
    const uint32_t gi = s.group;
    if (!groups_[gi].link->alive) {
        FreeGroupWait(i);  // its object is gone: dropped without completion
        return;
    }
    s.started = true;
    s.elapsed += dt;
    if (s.elapsed < s.duration - 1e-6f) {
        if (!perFrame) MaybeWait(i);
        return;
    }
    s.completed = true;
    if (s.groupCall && groups_[gi].onComplete) {
        CompleteGroupWait(i, perFrame);
        return;
    }
    FreeGroupWait(i);
}

void TweenManager::CompleteGroupWait(uint32_t i, bool perFrame) {
    const uint32_t gi = slots_[i].group;
    const uint32_t gen = slots_[i].generation;
    // The completion runs for each wait that has it; it may end the group or start others.
    const uint32_t groupGen = groups_[gi].generation;
    auto fn = std::move(groups_[gi].onComplete);
    groups_[gi].onComplete = nullptr;
    fn();
    if (groups_[gi].inUse && groups_[gi].generation == groupGen) groups_[gi].onComplete = std::move(fn);
    if (!perFrame) CheckFrees();
    if (slots_[i].generation == gen) FreeGroupWait(i);
}

void TweenManager::AdvanceFixed(float scaledDt, float unscaledDt) {
    StartFixedPass(scaledDt, unscaledDt);
    if (active_ != 0) Advance(false, scaledDt, unscaledDt);
    inFixedPass_ = false;
    cursor_ = SIZE_MAX;
}

void TweenManager::Apply(Slot& s, float e) {
    Transform* t = s.target;
    switch (s.kind) {
        case Kind::MoveX: {
            glm::vec3 p = t->position();
            p.x = s.from + (s.to - s.from) * e;
            t->SetPosition(p);
            break;
        }
        case Kind::MoveY: {
            glm::vec3 p = t->position();
            p.y = s.from + (s.to - s.from) * e;
            t->SetPosition(p);
            break;
        }
        case Kind::MoveLocal:
            t->SetLocalPosition(s.fromV + (s.toV - s.fromV) * e);
            break;
        case Kind::Scale:
            t->SetLocalScale(s.fromV + (s.toV - s.fromV) * e);
            break;
        case Kind::Rotate:
            // Back easing overshoots past 1 and below 0: slerp extrapolates along the arc.
            t->SetLocalRotation(Slerp(s.fromQ, s.toQ, e));
            break;
        case Kind::Float:
            if (s.setter) s.setter(s.from + (s.to - s.from) * e);
            break;
        case Kind::Wait:
            break;
    }
}

void TweenManager::Advance(bool perFrame, float scaledDt, float unscaledDt) {
    if (active_ == 0 || (perFrame && perFrameRunning_ == 0)) return;
    // Tweens created during completions in new slots start next pass; the set is read
    // afresh after each tween, so one freed or reused by a completion is seen as it is now.
    const size_t n = slots_.size();
    if (!perFrame) passEnd_ = n;
    for (size_t next = NextRunning(perFrame, 0, n); next < n; next = NextRunning(perFrame, next + 1, n)) {
        const auto i = static_cast<uint32_t>(next);
        if (!perFrame) cursor_ = next;
        Slot& s = slots_[i];
        if (!s.inUse || s.completed || s.perFrame != perFrame) continue;
        if (s.group != kNoGroup) {
            VisitGroupWait(i, scaledDt, perFrame);
            continue;
        }
        if ((s.targetLife && !s.targetLife->alive) || (s.linkLife && !s.linkLife->alive)) {
            Free(i);  // its object is gone: dropped without completion
            continue;
        }
        float dt = s.unscaled ? unscaledDt : scaledDt;
        if (s.delay > 0) {
            s.delay -= dt;
            if (s.delay > 0) continue;
            dt = -s.delay;
            s.delay = 0;
        }
        if (!s.started) {
            s.started = true;
            // A skipped visual tween writes nothing: its start value waits till drawing begins.
            if (!(s.visual && skipVisual_)) ReadFrom(s);
        }
        s.elapsed += dt;
        const bool done = s.elapsed >= s.duration - 1e-6f;
        // Nothing to draw: no write, and no visit till the step it completes on.
        if (!done && s.visual && skipVisual_) {
            if (!perFrame) MaybeWait(i);
            continue;
        }
        const float raw = s.duration > 0 ? std::min(1.0f, s.elapsed / s.duration) : 1.0f;
        // Linear easing is Evaluate's clamp alone.
        const float e = done ? 1.0f : s.ease == Ease::Linear ? std::clamp(raw, 0.0f, 1.0f) : Evaluate(s.ease, raw);
        if (s.visual && skipVisual_) {
            // Done: its completion runs, still without a write.
        } else if (s.kind == Kind::MoveX || s.kind == Kind::MoveY) {
            // Apply's world move, here so the step's most common tween costs no call.
            Transform& t = *s.target;
            glm::vec3 p = t.position();
            p[s.kind == Kind::MoveX ? 0 : 1] = s.from + (s.to - s.from) * e;
            t.SetPosition(p);
        } else {
            Apply(s, e);
            if (s.kind == Kind::Float && !perFrame) CheckFrees();
        }
        if (done) {
            s.completed = true;
            // The slot stays reserved until the callback returns, so the handle reads complete.
            const uint32_t gen = s.generation;
            if (s.onComplete) {
                auto fn = std::move(s.onComplete);
                s.onComplete = nullptr;
                fn();  // may create tweens (slots_ may grow) or kill this one
                if (!perFrame) CheckFrees();
            }
            if (slots_[i].generation == gen) Free(i);
        }
    }
}

}  // namespace eng
