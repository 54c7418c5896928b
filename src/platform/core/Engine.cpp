// Engine: the context of one run and its main loop.
//
// Sections:
//   the current engine              Current, CurrentOrNull
//   construction and tear-down      the data-directory lock, the store, the clocks, ~Engine
//   the trusted clock               AnchorTrustedClock, KeepTrustedTime, ScheduleDeviceClockJump
//   the store                       storeNotice, ReplaceStore
//   scene objects                   CreateGameObject, CloneInto, Instantiate, Destroy, DontDestroyOnLoad,
//                                   Find, FindIncludingInactive, FindWithTag, Roots
//   components                      RegisterComponent, QueueStart, OnObjectActivated, DestroyAllExceptKept
//   messages                        SendMessage, PostMessage (any thread), ProcessMessages
//   timers and delayed calls        ScheduleCall, RunProcessTimers, AddDelayedCall, CancelDelayedCalls,
//                                   HasDelayedCall, RunDelayedCalls
//   hooks                           RunHooks, AddHook
//   the frame                       RunStarts, PhysicsStep, Frame, RunHeadless, SetFocus, FreeDestroyed

#include "platform/core/Engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/Assert.h"
#include "platform/base/ClockAnchor.h"

#include "platform/base/DataDirLock.h"
#include "platform/core/Component.h"
#include "platform/core/PoolManager.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TweenManager.h"
#include "platform/store/BuildSettings.h"
#include "platform/store/GameSettingsStore.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/Resources.h"

namespace eng {

namespace {
Engine* g_current = nullptr;

// Where a desktop run keeps the tamper-resistant clock's anchor and the latest time it
// trusted (both as text: the store holds int32 and strings only).
constexpr const char* kClockAnchorKey = "TrustedClock.Anchor";
constexpr const char* kClockLastKey = "TrustedClock.LastUtcTicks";
constexpr double kTrustedKeepSeconds = 60;
}

Engine& Engine::Current() {
    ENG_ASSERT(g_current != nullptr, "Engine::Current() with no engine alive; build one first");
    return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      settings_(std::make_unique<BuildSettings>()),
      resources_(
          std::make_unique<Resources>(options_.assetsDir.empty() ? Resources::DefaultRoot() : options_.assetsDir)) {
    previous_ = g_current;
    g_current = this;
    log_.SetTimeSource(time_.realClock());
    random_.Seed(options_.seed);
    if (options_.systemClock) {
        clock_.SetSystem();
        if (options_.launchClock) clock_.Hold(options_.launchClock->clock);
    } else
        clock_.SetSimulated(options_.clockStart, options_.utcOffsetSeconds);

    if (!options_.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.dataDir, ec);
        if (ec) startupError_ = "Cannot create the data directory " + options_.dataDir.string() + ": " + ec.message();
        // Another copy on the same directory would overwrite this one's progress: nothing
        // in the directory is opened until it is ours.
        std::string lockError, lockWarning;
        if (!ec) dirLock_ = DataDirLock::Acquire(options_.dataDir, &lockError, &lockWarning);
        if (!ec && !dirLock_) {
            startupError_ = lockError;
        } else {
            log_.OpenFile(options_.dataDir / "log.txt");
            if (!lockWarning.empty()) log_.Warning(lockWarning);
        }
    }
    if (startupError_.empty() && !options_.dataDir.empty()) {
        std::string err;
        const auto file = options_.dataDir / "prefs.db";
        store_ = options_.syncStore ? KeyValueStore::Open(file, &err) : KeyValueStore::OpenScratch(file, &err);
        if (!store_) startupError_ = err;
    }
    if (!store_) store_ = KeyValueStore::OpenInMemory();
    store_->SetBeforeCommit([this] { RunHooks(EnginePhase::BeforeStoreCommit); });
    gameSettings_ = std::make_unique<GameSettingsStore>(*store_);
    if (options_.systemClock && startupError_.empty()) AnchorTrustedClock();

    std::string err;
    const auto base = resources_->root() / "settings.json";
    // The shipped settings are part of the install: without them the game has no keys.
    if (!settings_->LoadFile(base, &err) && startupError_.empty()) startupError_ = err;
    if (!options_.settingsFile.empty() && !settings_->LoadFile(options_.settingsFile, &err) && startupError_.empty())
        startupError_ = err;
    for (const auto& name : settings_->ApplyEnvironment())
        log_.Warning("Unknown setting variable " + name + " (no such build setting)");

    routines_.SetClock(time_.scaledClock(), time_.realClock());
    tweens_ = std::make_unique<TweenManager>(*this);
    pools_ = std::make_unique<PoolManager>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    // Objects go first (their OnDestroy may still use facilities), then routines and the
    // registered facilities in reverse order of creation.
    for (auto& o : objects_)
        if (o->life_) o->life_->alive = false;
    for (auto& o : shelved_)
        if (o && o->life_) o->life_->alive = false;
    routines_.Clear();
    objects_.clear();
    shelved_.clear();
    tweens_->Clear();
    while (!facilities_.empty()) {
        // Out of the lookup table before it goes: its tear-down may look for the others.
        Facility f = std::move(facilities_.back());
        facilities_.pop_back();
        facilityById_[f.id] = nullptr;
        f.ptr.reset();
    }
    if (trustedClock_.anchored()) KeepTrustedTime();
    if (store_->uncommitted() > 0 && !store_->Retry())
        log_.Error("Key-value store: " + std::to_string(store_->uncommitted()) +
                   " changes could not be saved before the exit: " + store_->lastError());
    store_->SetBeforeCommit(nullptr);  // the hooks go before the store does
    log_.Flush();
    if (g_current == this) g_current = previous_;
}

void Engine::AnchorTrustedClock() {
    const auto stored = ClockAnchor::Decode(store_->GetString(kClockAnchorKey));
    int64_t last = 0;
    const std::string lastText = store_->GetString(kClockLastKey);
    std::from_chars(lastText.data(), lastText.data() + lastText.size(), last);
    // A recorded or replayed session anchors on its launch reading, not on the machine now.
    const auto& launch = options_.launchClock;
    const ClockAnchor a =
        launch ? ClockAnchor::ForRun(stored, last, launch->bootId, launch->clock.bootTicks, launch->clock.utcTicks)
               : ClockAnchor::ForRun(stored, last, ClockAnchor::SystemBootId(), ClockAnchor::SystemBootTicks(),
                                     ClockAnchor::SystemUtcTicks());
    const std::string text = a.Encode();
    if (!stored || stored->Encode() != text) store_->SetString(kClockAnchorKey, text);
    trustedClock_.Anchor(a.utcTicks, a.bootTicks, clock_.utcOffsetSeconds(), &ClockAnchor::SystemBootTicks);
    KeepTrustedTime();
}

void Engine::KeepTrustedTime() {
    store_->SetString(kClockLastKey, std::to_string(trustedClock_.UtcTicks()));
    nextTrustedKeep_ = time_.realtime_ + kTrustedKeepSeconds;
}

void Engine::ScheduleDeviceClockJump(double atSeconds, double jumpSeconds) {
    ScheduleCall(atSeconds - time_.realtime_, [this, jumpSeconds] {
        clock_.SetNow(clock_.Now().AddSeconds(jumpSeconds));
        log_.Info("The device clock was moved by " + std::to_string(jumpSeconds) + " s");
    });
}

std::string_view Engine::storeNotice() const {
    if (store_->uncommitted() == 0 || !store_->failing()) return {};
    if (store_->diskFull()) return "Progress can't be saved: the disk is full";
    return "Progress can't be saved: the save file cannot be written";
}

void Engine::ReplaceStore(std::unique_ptr<KeyValueStore> store) {
    if (!store) store = KeyValueStore::OpenInMemory();
    store_ = std::move(store);
    store_->SetBeforeCommit([this] { RunHooks(EnginePhase::BeforeStoreCommit); });
    gameSettings_->Rebind(*store_);
}

size_t Engine::NextFacilityId() {
    static std::atomic<size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Engine::IndexFacility(size_t id, void* facility) {
    if (id >= facilityById_.size()) facilityById_.resize(id + 1, nullptr);
    facilityById_[id] = facility;
}

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
    return Adopt(std::make_unique<GameObject>(*this, std::move(name)), parent);
}

GameObject* Engine::CreateGameObject(const char* name, Transform* parent) {
    return Adopt(std::make_unique<GameObject>(*this, std::string_view(name ? name : "")), parent);
}

GameObject* Engine::Adopt(std::unique_ptr<GameObject> o, Transform* parent) {
    GameObject* raw = o.get();
    raw->order_ = nextOrder_++;
    objects_.push_back(std::move(o));
    if (parent) {
        raw->transform_.parent_ = parent;
        // A built node's children come a few at a time: room for four at the first.
        if (parent->children_.capacity() == 0) parent->children_.reserve(4);
        parent->children_.push_back(&raw->transform_);
        raw->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    }
    return raw;
}

void Engine::CloneInto(const GameObject& src, Transform* parent, CloneMap& map, std::vector<Component*>& made,
                       bool isRoot) {
    Engine& e = *this;
    GameObject* go = e.Adopt(std::make_unique<GameObject>(e, std::string_view(src.name())), parent);
    map.Add(&src, go);
    go->components_.reserve(src.components_.size());
    if (const size_t kids = src.transform_.childCount()) go->transform_.ReserveChildren(kids);
    go->tag_ = src.tag_;
    go->transform().SetLocalPosition(src.transform().localPosition());
    go->transform().SetLocalRotation(src.transform().localRotation());
    go->transform().SetLocalScale(src.transform().localScale());
    if (isRoot)
        go->SetActive(false);  // no callbacks until the whole copy exists
    else if (!src.activeSelf())
        go->SetActive(false);
    for (const auto& c : src.components()) {
        if (c->destroyed()) continue;
        auto copy = c->Clone();
        if (!copy) {
            e.log().Error("Instantiate: a component of '" + src.name() + "' cannot be cloned; skipped");
            continue;
        }
        made.push_back(copy.get());
        go->Attach(std::move(copy));
    }
    for (const Transform* ch : src.transform().children())
        if (!ch->gameObject().destroyed()) CloneInto(ch->gameObject(), &go->transform(), map, made, false);
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    // A callback of the copy may instantiate in turn: one scratch map per nesting level.
    if (cloneDepth_ == cloneScratch_.size()) cloneScratch_.push_back(std::make_unique<CloneScratch>());
    CloneScratch& s = *cloneScratch_[cloneDepth_];
    s.map.Clear();
    s.made.clear();
    struct Level {
        size_t& depth;
        explicit Level(size_t& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(cloneDepth_);
    CloneInto(original, parent, s.map, s.made, true);
    GameObject* root = s.map.Find(&original);
    for (Component* c : s.made) c->RemapAfterClone(s.map);
    if (original.activeSelf()) root->SetActive(true);
    return root;
}

void Engine::Destroy(GameObject* o) {
    if (!o || o->destroyed_) return;
    if (o->activeInHierarchy_) {
        // Deactivation callbacks first, children included.
        o->activeSelf_ = false;
        const Transform* p = o->transform_.parent();
        o->RefreshActive(p ? p->gameObject().activeInHierarchy() : true);
    }
    // The walk's list is kept for the next call (a callback's own Destroy takes a fresh one).
    std::vector<GameObject*> stack = std::move(destroyScratch_);
    stack.clear();
    stack.push_back(o);
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (g->destroyed_) continue;
        g->destroyed_ = true;
        if (g->life_) g->life_->alive = false;
        const size_t n = g->components_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = g->components_[i].get();
            if (c->destroyed_) continue;
            c->StopRoutines();
            if (c->awoken_) c->OnDestroy();
            c->destroyed_ = true;
            c->RefreshStepReady();
            if (c->life_) c->life_->alive = false;
        }
        for (Transform* ch : g->transform_.children()) stack.push_back(&ch->gameObject());
    }
    destroyScratch_ = std::move(stack);
    anyDestroyed_ = true;
}

void Engine::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    c->StopRoutines();
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    c->RefreshStepReady();
    if (c->life_) c->life_->alive = false;
    anyDestroyed_ = true;
    anyLoneComponentDestroyed_ = true;
}

void Engine::DontDestroyOnLoad(GameObject* o) {
    if (!o) return;
    // Only roots are kept, as in engines: re-parent to the root first.
    if (o->transform_.parent()) o->transform_.SetParent(nullptr, true);
    o->keep_ = true;
}

GameObject* Engine::Find(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* Engine::FindIncludingInactive(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::Roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->transform_.parent()) out.push_back(o.get());
    return out;
}

void Engine::RegisterComponent(Component* c) {
    c->order_ = nextOrder_++;
    components_.push_back(c);
    if (c->callbackMask_ & Component::kHasApplicationFocus) focusList_.push_back(c);
    QueueStart(c);
    // One that has not started takes no step: it joins the per-step lists when it starts
    // (a pooled or hidden object's would otherwise be walked past every step).
    if (c->started_) ListForSteps(c);
}

void Engine::ListForSteps(Component* c) {
    // Per-step lists hold only the components whose type overrides that callback, in
    // creation order: a component that starts late takes the place its order gives it.
    constexpr uint8_t kSteps = Component::kHasFixedUpdate | Component::kHasUpdate | Component::kHasLateUpdate;
    if (c->listed_ || !(c->callbackMask_ & kSteps)) return;
    c->listed_ = true;
    const auto place = [c](std::vector<Component*>& list) {
        if (list.empty() || list.back()->order_ < c->order_) {
            list.push_back(c);
            return;
        }
        const auto at = std::upper_bound(list.begin(), list.end(), c->order_,
                                         [](uint64_t order, const Component* x) { return order < x->order_; });
        list.insert(at, c);
    };
    if (c->callbackMask_ & Component::kHasFixedUpdate) place(fixedList_);
    if (c->callbackMask_ & Component::kHasUpdate) place(updateList_);
    if (c->callbackMask_ & Component::kHasLateUpdate) place(lateList_);
}

void Engine::QueueStart(Component* c) {
    // Only components that can start now wait in the list (pooled, inactive objects would
    // otherwise be walked every step); activation queues the rest.
    if (c->started_ || c->startQueued_ || c->destroyed_ || !c->enabled_ || !c->owner_ || !c->owner_->activeInHierarchy_)
        return;
    c->startQueued_ = true;
    pendingStart_.push_back(c);
}

void Engine::OnObjectActivated(GameObject& o) {
    for (const auto& c : o.components_) QueueStart(c.get());
}

void Engine::DestroyAllExceptKept() {
    // The roots as they are now (callbacks may add or move objects); the list is kept.
    std::vector<GameObject*> roots = std::move(rootsScratch_);
    roots.clear();
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->transform_.parent()) roots.push_back(o.get());
    for (GameObject* r : roots)
        if (!r->keep_ && !r->shelved_) Destroy(r);
    rootsScratch_ = std::move(roots);
    FreeDestroyed();
}

void Engine::Shelve(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*>& walk = destroyScratch_;
    walk.clear();
    for (GameObject* r : roots)
        if (r && !r->destroyed_ && !r->shelved_ && !r->activeInHierarchy_) walk.push_back(r);
    if (walk.empty()) return;
    while (!walk.empty()) {
        GameObject* g = walk.back();
        walk.pop_back();
        g->shelved_ = true;
        for (Transform* ch : g->transform_.children()) walk.push_back(&ch->gameObject());
    }
    anyShelving_ = true;
    anyDestroyed_ = true;  // the free pass takes them off the lists
}

bool Engine::ShelveAsUnloaded(GameObject& root) {
    if (root.destroyed_ || root.shelved_ || root.activeInHierarchy_ || root.transform_.parent()) return false;
    // What destruction tells the rest of the scene; a life no one else holds has no one to tell.
    auto renew = [](std::shared_ptr<LifeToken>& life) {
        if (life.use_count() <= 1) return;
        life->alive = false;
        life = NewLifeToken();
    };
    std::vector<GameObject*>& walk = destroyScratch_;
    walk.assign(1, &root);
    while (!walk.empty()) {
        GameObject* g = walk.back();
        walk.pop_back();
        renew(g->life_);
        for (const auto& c : g->components_) {
            ++c->routineEpoch_;
            renew(c->life_);
        }
        for (Transform* ch : g->transform_.children()) walk.push_back(&ch->gameObject());
    }
    rootsScratch_.assign(1, &root);
    Shelve(rootsScratch_);
    rootsScratch_.clear();
    return true;
}

size_t Engine::shelvedCount() const {
    return static_cast<size_t>(
        std::count_if(shelved_.begin(), shelved_.end(), [](const auto& o) { return o != nullptr; }));
}

void Engine::Unshelve(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*>& walk = destroyScratch_;
    walk.clear();
    for (GameObject* r : roots)
        if (r && r->shelved_) walk.push_back(r);
    if (walk.empty()) return;
    shelfSlots_.clear();
    while (!walk.empty()) {
        GameObject* g = walk.back();
        walk.pop_back();
        g->shelved_ = false;
        shelfSlots_.push_back(g->shelfSlot_);
        // Children last first, so the walk meets a subtree in the order it was made.
        const auto& kids = g->transform_.children();
        for (size_t i = kids.size(); i-- > 0;) walk.push_back(&kids[i]->gameObject());
    }
    // Back in the order they were taken off (a clone's objects as Instantiate made them),
    // each component registered as a new one is; the holes are closed at the next shelving.
    if (!std::is_sorted(shelfSlots_.begin(), shelfSlots_.end())) std::sort(shelfSlots_.begin(), shelfSlots_.end());
    for (const size_t slot : shelfSlots_) {
        GameObject* g = shelved_[slot].get();
        objects_.push_back(std::move(shelved_[slot]));
        for (const auto& c : g->components_)
            if (!c->destroyed_) RegisterComponent(c.get());
    }
    shelfSlots_.clear();
}

// ---------------------------------------------------------------- messages and timers

void Engine::SendMessage(std::string objectName, std::string method, std::string arg) {
    messages_.push_back({std::move(objectName), std::move(method), std::move(arg)});
}

void Engine::PostMessage(std::string objectName, std::string method, std::string arg) {
    std::lock_guard<std::mutex> lock(inboxMutex_);
    inbox_.push_back({std::move(objectName), std::move(method), std::move(arg)});
    inboxFilled_.store(true, std::memory_order_release);
}

void Engine::ProcessMessages() {
    if (inboxFilled_.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(inboxMutex_);
        for (auto& m : inbox_) messages_.push_back(std::move(m));
        inbox_.clear();
        inboxFilled_.store(false, std::memory_order_relaxed);
    }
    if (messages_.empty()) return;
    messagesScratch_.swap(messages_);
    for (auto& m : messagesScratch_) {
        GameObject* o = Find(m.object);
        if (!o) {
            log_.Warning("SendMessage: no object '" + m.object + "' for " + m.method + "; dropped");
            continue;
        }
        if (!o->SendMessage(m.method, MessageArg{m.arg}))
            log_.Warning("SendMessage: '" + m.object + "' has no receiver " + m.method + "; dropped");
    }
    messagesScratch_.clear();
}

void Engine::ScheduleCall(double delaySeconds, std::function<void()> fn) {
    const double at = time_.realtime_ + std::max(0.0, delaySeconds);
    earliestTimer_ = std::min(earliestTimer_, at);
    timers_.push_back({at, nextOrder_++, std::move(fn)});
}

void Engine::RunProcessTimers() {
    // earliestTimer_ is never later than the earliest timer: most frames have none due.
    if (timers_.empty() || earliestTimer_ > time_.realtime_ + 1e-9) return;
    while (!timers_.empty()) {
        size_t best = timers_.size();
        double earliest = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < timers_.size(); ++i) {
            earliest = std::min(earliest, timers_[i].at);
            if (timers_[i].at > time_.realtime_ + 1e-9) continue;
            if (best == timers_.size() || timers_[i].at < timers_[best].at ||
                (timers_[i].at == timers_[best].at && timers_[i].order < timers_[best].order))
                best = i;
        }
        if (best == timers_.size()) {
            earliestTimer_ = earliest;
            return;
        }
        auto fn = std::move(timers_[best].fn);
        timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(best));
        fn();
    }
}

void Engine::AddDelayedCall(Component* owner, std::string_view name, std::function<void()> fn, float delay,
                            float repeat) {
    delayed_.push_back({owner, owner ? owner->Life() : nullptr, std::string(name), std::move(fn),
                        time_.time_ + std::max(0.0f, delay), repeat, false});
}

void Engine::CancelDelayedCalls(const Component* owner, std::string_view name, bool all) {
    for (auto& d : delayed_)
        if (d.owner == owner && (all || d.name == name)) d.cancelled = true;
}

bool Engine::HasDelayedCall(const Component* owner, std::string_view name) const {
    for (const auto& d : delayed_)
        if (d.owner == owner && !d.cancelled && d.name == name && d.life && d.life->alive) return true;
    return false;
}

void Engine::RunDelayedCalls() {
    if (delayed_.empty()) return;
    const size_t n = delayed_.size();
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        if (delayed_[i].cancelled) continue;
        if (delayed_[i].life && !delayed_[i].life->alive) {
            delayed_[i].cancelled = true;
            continue;
        }
        if (delayed_[i].at > time_.time_ + 1e-9) continue;
        any = true;
        if (delayed_[i].repeat > 0) {
            delayed_[i].at += delayed_[i].repeat;
            auto fn = delayed_[i].fn;  // the vector may grow during the call
            fn();
        } else {
            delayed_[i].cancelled = true;
            auto fn = std::move(delayed_[i].fn);
            fn();
        }
    }
    if (any || delayed_.size() > 64)
        delayed_.erase(
            std::remove_if(delayed_.begin(), delayed_.end(), [](const DelayedCall& d) { return d.cancelled; }),
            delayed_.end());
}

void Engine::RunHooks(EnginePhase phase) {
    auto& list = hooks_[static_cast<int>(phase)];
    const size_t n = list.size();  // a hook added by a hook runs from the next pass
    for (size_t i = 0; i < n; ++i) (*list[i])();
}

void Engine::AddHook(EnginePhase phase, std::function<void()> fn) {
    hooks_[static_cast<int>(phase)].push_back(std::make_unique<std::function<void()>>(std::move(fn)));
}

// ---------------------------------------------------------------- the loop

template <class F>
void Engine::ForEachComponent(std::vector<Component*>& list, F&& f) {
    const size_t n = list.size();  // components created now join the next pass
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c->stepReady_ || !c->owner_->activeInHierarchy_) continue;
        f(c);
    }
}

void Engine::RunStarts() {
    if (pendingStart_.empty()) return;
    startScratch_.swap(pendingStart_);
    pendingStart_.clear();
    // Starts queued while this list runs go to the next pass.
    for (Component* c : startScratch_) {
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
        c->started_ = true;
        c->RefreshStepReady();
        ListForSteps(c);
        c->Start();
    }
    startScratch_.clear();
}

void Engine::PhysicsStep() {
    time_.inFixedStep_ = true;
    time_.fixedTime_ += time_.fixedDeltaTime_;
    // The common case (nothing to do) is tested here, sparing the call: so below.
    if (!pendingStart_.empty()) RunStarts();
    ForEachComponent(fixedList_, [](Component* c) { c->FixedUpdate(); });
    const float step = time_.fixedDeltaTime_;
    tweens_->AdvanceFixed(step, time_.timeScale_ > 0 ? step / time_.timeScale_ : step);
    RunHooks(EnginePhase::PhysicsStep);
    routines_.ResumeFixedStep();
    time_.inFixedStep_ = false;
}

void Engine::Frame(float dt) {
    store_->BeginFrame();  // the frame's sets wait for a commit point (see EndFrame)
    if (frameTap_) frameTap_(dt);
    if (dt < 0) dt = 0;
    const float capped = std::min(dt, Time::kMaximumDeltaTime);
    time_.unscaledDeltaTime_ = capped;
    time_.unscaledTime_ += capped;
    time_.realtime_ += dt;
    clock_.SetElapsed(time_.realtime_);
    trustedClock_.SetElapsed(time_.realtime_);

    scenes_->Update(capped);
    RunHooks(EnginePhase::BeforeUpdate);

    const float scaled = capped * time_.timeScale_;
    time_.deltaTime_ = scaled;
    time_.time_ += scaled;
    accumulator_ += scaled;
    const double step = time_.fixedDeltaTime_;
    while (accumulator_ >= step - 1e-7) {
        accumulator_ -= step;
        PhysicsStep();
    }

    if (!pendingStart_.empty()) RunStarts();
    ForEachComponent(updateList_, [](Component* c) { c->Update(); });
    tweens_->AdvanceFrame(scaled, capped);
    routines_.ResumeFrame(time_.time_, time_.realtime_);
    if (!delayed_.empty()) RunDelayedCalls();
    if (!timers_.empty() && earliestTimer_ <= time_.realtime_ + 1e-9) RunProcessTimers();
    ForEachComponent(lateList_, [](Component* c) { c->LateUpdate(); });
    RunHooks(EnginePhase::AfterUpdate);
    RunHooks(EnginePhase::BeforeMessages);
    if (!messages_.empty() || inboxFilled_.load(std::memory_order_acquire)) ProcessMessages();
    RunHooks(EnginePhase::EndOfFrame);
    FreeDestroyed();
    // What the frames set is committed at the end of one that loaded a scene (or after a
    // while); what the store could not commit is tried again once a frame, until there is room.
    store_->EndFrame(static_cast<uint64_t>(scenes_->loadCount()));
    if (store_->errorCount() != storeErrorsSeen_) {
        // A set or get failed after opening (disk full, file held by another process).
        storeErrorsSeen_ = store_->errorCount();
        log_.Error("Key-value store: " + store_->lastError());
    }
    if (trustedClock_.anchored() && time_.realtime_ >= nextTrustedKeep_) KeepTrustedTime();
    const bool waiting = store_->failing();
    if (storeWaiting_ && !waiting) log_.Warning("Key-value store: every change is saved again");
    storeWaiting_ = waiting;
    ++time_.frameCount_;
}

void Engine::RunHeadless(double seconds, const std::function<bool()>& keepGoing) {
    constexpr float kFrame = 1.0f / 60.0f;
    // An infinite length (or one past what the frame counter holds) runs until keepGoing
    // says stop; NaN runs no frame.
    const double n = seconds * 60.0;
    const int64_t frames = !(seconds > 0) ? 0
                           : n >= 9.2e18  ? std::numeric_limits<int64_t>::max()
                                          : static_cast<int64_t>(std::llround(n));
    for (int64_t i = 0; i < frames && !quit_; ++i) {
        Frame(kFrame);
        if (keepGoing && !keepGoing()) break;
    }
}

void Engine::SetFocus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    // Only the types that override the callback are listed (in creation order).
    const size_t n = focusList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = focusList_[i];
        if (!c->destroyed_ && c->owner_->activeInHierarchy_) c->OnApplicationFocus(focused);
    }
}

void Engine::FreeDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    ++freePasses_;
    const bool shelving = anyShelving_;
    anyShelving_ = false;
    // A shelved object's components leave the lists as a destroyed one's do (the owner of a
    // destroyed component may already be freed: its flag is read first).
    auto gone = [shelving](const Component* c) { return c->destroyed_ || (shelving && c->owner_->shelved_); };
    for (auto* list : {&components_, &focusList_})
        list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
    // Off the per-step lists, a shelved component is listed again when Unshelve registers it.
    auto unlisted = [&gone](Component* c) {
        if (!gone(c)) return false;
        c->listed_ = false;
        return true;
    };
    for (auto* list : {&fixedList_, &updateList_, &lateList_})
        list->erase(std::remove_if(list->begin(), list->end(), unlisted), list->end());
    if (shelving)
        for (Component* c : pendingStart_)
            if (!c->destroyed_ && c->owner_->shelved_) c->startQueued_ = false;
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone), pendingStart_.end());
    // The owner may already be freed: only its life token is safe to read.
    for (auto& d : delayed_)
        if (d.life && !d.life->alive) d.cancelled = true;
    // Components destroyed on their own (object alive).
    if (anyLoneComponentDestroyed_) {
        anyLoneComponentDestroyed_ = false;
        for (auto& o : objects_) {
            if (o->destroyed_) continue;
            auto& cs = o->components_;
            cs.erase(
                std::remove_if(cs.begin(), cs.end(), [](const std::unique_ptr<Component>& c) { return c->destroyed_; }),
                cs.end());
        }
    }
    // Detach destroyed objects from living parents, then free them; shelved ones move off.
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        Transform* p = o->transform_.parent();
        if (p && !p->gameObject().destroyed_) p->DetachChild(&o->transform_);
    }
    if (shelving) {
        shelved_.erase(std::remove(shelved_.begin(), shelved_.end(), nullptr), shelved_.end());
        for (size_t i = 0; i < shelved_.size(); ++i) shelved_[i]->shelfSlot_ = i;
        size_t w = 0;
        for (auto& o : objects_) {
            if (!o->destroyed_ && o->shelved_) {
                o->shelfSlot_ = shelved_.size();
                shelved_.push_back(std::move(o));
            } else {
                objects_[w++] = std::move(o);
            }
        }
        objects_.resize(w);
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; }),
                   objects_.end());
}

}  // namespace eng
