#pragma once
// The engine context: scene objects, the main loop, time, clocks, randomness, the store,
// settings, resources, the log, tweens, pools, scenes and the send-message queue. One
// Engine is current at a time (Engine::Current()); tests build a fresh one each.
//
// Frame order: pending scene load; physics steps (each: Start of new components,
// FixedUpdate, tweens, step hooks, routines waiting for a physics step); Start of new
// components; Update; routines waiting for a frame or seconds; delayed calls; LateUpdate;
// the message queue; end-of-frame hooks (rendering); destroyed objects freed.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/DebugLog.h"
#include "platform/base/DeviceClock.h"
#include "platform/core/GameObject.h"
#include "platform/base/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/base/Time.h"

namespace eng {

// Reached through their own headers by the code that uses them: a change to one of them
// recompiles its users, not every file that names the engine.
class BuildSettings;
class DataDirLock;
class GameSettingsStore;
class KeyValueStore;
class PoolManager;
class Resources;
class SceneManager;
class TweenManager;

struct EngineOptions {
    bool headless = true;
    std::filesystem::path dataDir;    // empty: an in-memory store and no files (tests)
    std::filesystem::path assetsDir;  // empty: Resources::DefaultRoot()
    uint64_t seed = 1;
    DateTime clockStart{2026, 1, 1, 12, 0, 0, 0};
    bool systemClock = false;  // windowed runs read the machine's clock
    int utcOffsetSeconds = 0;
    // On the machine's clock: the launch reading to hold the device clock at and anchor the
    // trusted clock on (a recorded or replayed session); unset, both read the machine.
    std::optional<DeviceClock::LaunchReading> launchClock;
    std::filesystem::path settingsFile;  // extra settings over assets/settings.json
    // False for a scratch data directory (a simulated player's): the store is never synced
    // against a power cut and is this process's alone while it runs
    // (KeyValueStore::OpenScratch); what it holds is the same.
    bool syncStore = true;
};

// BeforeMessages runs after AfterUpdate, just before the message queue is delivered (a
// backend whose answers come from other threads waits for them there). BeforeStoreCommit
// runs before every commit of the store, in a frame or between frames: the call logs write
// their lines there, so the store is never ahead of them.
enum class EnginePhase { PhysicsStep, BeforeUpdate, AfterUpdate, EndOfFrame, BeforeMessages, BeforeStoreCommit };

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    // Start-up problems that must stop the program (a store that cannot be opened...).
    const std::string& startupError() const { return startupError_; }
    const EngineOptions& options() const { return options_; }
    const std::filesystem::path& dataDir() const { return options_.dataDir; }

    // --- facilities ---
    Time& time() { return time_; }
    Random& random() { return random_; }
    DeviceClock& clock() { return clock_; }
    TamperResistantClock& trustedClock() { return trustedClock_; }
    KeyValueStore& store() { return *store_; }
    GameSettingsStore& gameSettings() { return *gameSettings_; }
    BuildSettings& settings() { return *settings_; }
    Resources& resources() { return *resources_; }
    DebugLog& log() { return log_; }
    TweenManager& tweens() { return *tweens_; }
    PoolManager& pools() { return *pools_; }
    SceneManager& scenes() { return *scenes_; }
    RoutineScheduler& routines() { return routines_; }
    // Replaces the store (tests: reopen a file to simulate a relaunch).
    void ReplaceStore(std::unique_ptr<KeyValueStore> store);
    // Moves the device clock (only it) by `jumpSeconds` once `atSeconds` of real time have
    // passed: a player changing the system clock, in simulation.
    void ScheduleDeviceClockJump(double atSeconds, double jumpSeconds);
    // What the player must be told while progress cannot be saved (empty when all is
    // saved): the store keeps what it could not commit and tries again at each frame end.
    std::string_view storeNotice() const;

    // Further facilities (physics, UI, audio, Java bridge, ad SDK...) are registered by
    // type: created on first use with T(Engine&), destroyed with the engine.
    // Lookups go through a table by a per-type number (a facility is looked up many times
    // a frame); the list keeps creation order for tear-down.
    template <class T>
    T& Get() {
        if (T* found = Find<T>()) return *found;
        const size_t id = FacilityId<T>();
        auto owned = std::shared_ptr<void>(new T(*this), [](void* p) { delete static_cast<T*>(p); });
        T* raw = static_cast<T*>(owned.get());
        facilities_.push_back({id, std::move(owned)});
        IndexFacility(id, raw);
        return *raw;
    }
    template <class T>
    T* Find() {
        const size_t id = FacilityId<T>();
        return id < facilityById_.size() ? static_cast<T*>(facilityById_[id]) : nullptr;
    }
    template <class T>
    void Set(std::shared_ptr<T> facility) {
        const size_t id = FacilityId<T>();
        T* raw = facility.get();
        for (auto& f : facilities_)
            if (f.id == id) {
                IndexFacility(id, raw);  // first: the one replaced may look itself up as it goes
                f.ptr = std::move(facility);
                return;
            }
        facilities_.push_back({id, std::move(facility)});
        IndexFacility(id, raw);
    }

    // --- objects ---
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // The same for a name in a literal (the builders' usual case): made once, in place.
    GameObject* CreateGameObject(const char* name, Transform* parent = nullptr);
    // Clones a template with its children and components (active state kept).
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);
    GameObject* Find(std::string_view name) const;  // active objects only
    GameObject* FindIncludingInactive(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> Roots() const;
    size_t objectCount() const { return objects_.size(); }
    // Counts the passes that freed destroyed objects (their life tokens went dead).
    uint64_t freePasses() const { return freePasses_; }

    // --- the send-message mechanism: delivered on the main thread at the next message
    // phase; an unknown object or method is logged and dropped ---
    void SendMessage(std::string objectName, std::string method, std::string arg);
    size_t pendingMessages() const { return messages_.size(); }
    // The same from any thread (a Java thread's answer): queued under a lock and delivered
    // at the next message phase after the messages sent on the main thread, in the order
    // posted.
    void PostMessage(std::string objectName, std::string method, std::string arg);

    // --- process-long timers (not tied to an object), in unscaled simulated seconds ---
    void ScheduleCall(double delaySeconds, std::function<void()> fn);
    RoutineHandle StartRoutine(Routine routine) { return routines_.Start(std::move(routine), nullptr); }

    // --- hooks for platform facilities (physics sync, rendering, input) ---
    void AddHook(EnginePhase phase, std::function<void()> fn);
    // Called first in every Frame with its dt, before anything moves: a session recording
    // notes the frame there (see RecordingTap). Empty: none.
    void SetFrameTap(std::function<void(float dt)> tap) { frameTap_ = std::move(tap); }

    // --- the loop ---
    // Advances one frame of dt unscaled seconds (capped at Time::kMaximumDeltaTime).
    void Frame(float dt);
    // Runs frames of 1/60 s until `seconds` of simulated time have passed or Quit().
    void RunHeadless(double seconds, const std::function<bool()>& keepGoing = {});
    void Quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    void SetFocus(bool focused);
    bool focused() const { return focused_; }

    // --- internal, used by GameObject/Component ---
    void RegisterComponent(Component* c);
    void OnObjectActivated(GameObject& o);
    void DestroyAllExceptKept();  // a scene unload
    // Takes these inactive roots with their subtrees out of the scene at the next free pass
    // (a scene unload has one at once): off the object and component lists, so no lookup,
    // walk or unload sees them, until Unshelve puts them back at the end of the lists,
    // registered as if just made. A pool keeps its clones so across scene loads.
    void Shelve(const std::vector<GameObject*>& roots);
    void Unshelve(const std::vector<GameObject*>& roots);
    // Shelves an inactive root as a scene unload would leave it for everyone else: every
    // handle to it or its components reads null, their routines, tweens and delayed calls
    // end. False (nothing done) for an active, parented, destroyed or shelved object.
    bool ShelveAsUnloaded(GameObject& root);
    size_t shelvedCount() const;
    void AddDelayedCall(Component* owner, std::string_view name, std::function<void()> fn, float delay, float repeat);
    void CancelDelayedCalls(const Component* owner, std::string_view name, bool all);
    bool HasDelayedCall(const Component* owner, std::string_view name) const;

private:
    void PhysicsStep();
    void RunHooks(EnginePhase phase);
    void RunStarts();
    void QueueStart(Component* c);
    void ListForSteps(Component* c);
    void ProcessMessages();
    void RunDelayedCalls();
    void RunProcessTimers();
    void FreeDestroyed();
    GameObject* Adopt(std::unique_ptr<GameObject> o, Transform* parent);
    void AnchorTrustedClock();
    void KeepTrustedTime();
    void CloneInto(const GameObject& src, Transform* parent, CloneMap& map, std::vector<Component*>& made, bool isRoot);
    template <class F>
    void ForEachComponent(std::vector<Component*>& list, F&& f);

    struct Facility {
        size_t id;  // FacilityId of its type
        std::shared_ptr<void> ptr;
    };
    static size_t NextFacilityId();
    template <class T>
    static size_t FacilityId() {
        static const size_t id = NextFacilityId();
        return id;
    }
    void IndexFacility(size_t id, void* facility);
    struct Message {
        std::string object, method, arg;
    };
    struct DelayedCall {
        Component* owner;
        std::shared_ptr<const LifeToken> life;
        std::string name;
        std::function<void()> fn;
        double at;
        float repeat;
        bool cancelled;
    };
    struct ProcessTimer {
        double at;
        uint64_t order;
        std::function<void()> fn;
    };

    EngineOptions options_;
    std::string startupError_;
    std::shared_ptr<DataDirLock> dirLock_;  // before the log and the store: released last
    Engine* previous_ = nullptr;
    DebugLog log_;
    Time time_;
    Random random_;
    DeviceClock clock_;
    TamperResistantClock trustedClock_{clock_};
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<GameSettingsStore> gameSettings_;
    std::unique_ptr<BuildSettings> settings_;
    std::unique_ptr<Resources> resources_;
    RoutineScheduler routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<PoolManager> pools_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<Facility> facilities_;
    std::vector<void*> facilityById_;  // by FacilityId; null: none

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // live components in creation order
    std::vector<Component*> fixedList_, updateList_, lateList_;
    std::vector<Component*> focusList_;  // the components whose type overrides OnApplicationFocus
    std::vector<Component*> pendingStart_, startScratch_;
    // Kept across calls so that steady-state loads and clones allocate nothing.
    struct CloneScratch {
        CloneMap map;
        std::vector<Component*> made;
    };
    std::vector<std::unique_ptr<CloneScratch>> cloneScratch_;
    size_t cloneDepth_ = 0;
    std::vector<GameObject*> destroyScratch_, rootsScratch_;
    std::vector<std::unique_ptr<GameObject>> shelved_;  // see Shelve
    std::vector<size_t> shelfSlots_;
    bool anyShelving_ = false;
    std::vector<Message> messages_, messagesScratch_;
    std::vector<DelayedCall> delayed_;
    std::vector<ProcessTimer> timers_;
    double earliestTimer_ = std::numeric_limits<double>::infinity();  // at or before the earliest timer
    std::mutex inboxMutex_;  // guards inbox_: PostMessage may come from any thread
    std::vector<Message> inbox_;
    std::atomic<bool> inboxFilled_{false};  // spares the main thread the lock while nothing was posted
    // Each hook in its own block: a hook may add hooks while it runs.
    std::vector<std::unique_ptr<std::function<void()>>> hooks_[6];
    std::function<void(float)> frameTap_;
    uint64_t nextOrder_ = 1;
    size_t storeErrorsSeen_ = 0;
    bool storeWaiting_ = false;
    double nextTrustedKeep_ = 0;
    double accumulator_ = 0;
    bool quit_ = false;
    bool focused_ = true;
    bool anyDestroyed_ = false;
    bool anyLoneComponentDestroyed_ = false;  // Destroy(Component*) on a living object
    uint64_t freePasses_ = 0;
    bool componentsDirty_ = false;
};

}  // namespace eng
