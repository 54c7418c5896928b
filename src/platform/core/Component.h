#pragma once
// Base of every behaviour attached to a GameObject. Callbacks run in the engine's order:
// Awake (first activation), OnEnable, Start (before the first physics step or frame it
// takes part in), FixedUpdate (per physics step), Update and LateUpdate (per frame),
// OnDisable, OnDestroy; OnApplicationFocus on window focus changes.
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

#include "platform/core/Handle.h"
#include "platform/core/Message.h"
#include "platform/core/RecycledMemory.h"
#include "platform/core/Routine.h"

namespace eng {

class Engine;
class GameObject;
class Transform;
class CloneMap;

class Component {
public:
    Component();
    virtual ~Component();

    // A scene load frees and makes components by the thousand: their memory is recycled.
    // (A type aligned beyond the size classes takes the heap as usual.)
    static void* operator new(std::size_t bytes) { return RecycledMemory::Allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { RecycledMemory::Release(p, bytes); }
    static void* operator new(std::size_t bytes, std::align_val_t a) { return ::operator new(bytes, a); }
    static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    bool awoken() const { return awoken_; }  // Awake has run
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Made on first request: most components are never the target of a handle, a routine,
    // a tween or a delayed call. A token made late is dead for a destroyed component.
    std::shared_ptr<const LifeToken> Life() const {
        if (!life_) {
            life_ = NewLifeToken();
            life_->alive = !destroyed_;
        }
        return life_;
    }

    // --- callbacks ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    // Named message receiver (send-message, SendMessageUpwards). Return true if handled.
    virtual bool ReceiveMessage(std::string_view /*method*/, const MessageArg& /*arg*/) { return false; }

    // Cloning a template clones its components. Components that can be cloned derive
    // from Cloneable<T>; references into the cloned hierarchy are remapped in
    // RemapAfterClone (the map gives the clone of each object of the template).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    virtual void RemapAfterClone(const CloneMap& /*map*/) {}
    // Makes this component, a clone of an earlier copy of `original` put back by its pool,
    // what Clone() of `original` (remapped) would give, before its Awake: a pool that
    // keeps its clones across scene loads reuses them instead of making new ones. The
    // engine's own flags are reset by the pool. False: the type cannot be reset (the pool
    // then makes a fresh clone).
    virtual bool ResetAsCloneOf(const Component& /*original*/) { return false; }

    // --- timed routines: stopped when this object is deactivated or destroyed ---
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle& handle);
    void StopAllCoroutines();

    // --- delayed calls (scaled game time); cancelled when this component is destroyed ---
    // repeatRate > 0 repeats the call every repeatRate seconds after the first.
    void Invoke(std::string_view name, std::function<void()> fn, float delay, float repeatRate = 0.0f);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    uint32_t routineEpoch() const { return routineEpoch_; }
    bool destroyed() const { return destroyed_; }

    // Which per-step callbacks (and the focus callback) a component type overrides; the
    // engine only calls those.
    enum : uint8_t { kHasFixedUpdate = 1, kHasUpdate = 2, kHasLateUpdate = 4, kHasApplicationFocus = 8 };
    uint8_t callbackMask() const { return callbackMask_; }
    void SetCallbackMask(uint8_t m) { callbackMask_ = m; }

    // A word a system may fill on first use with what it learns of the component's type
    // (the UI keeps which of its kinds it is), so a hot walk reads it instead of asking
    // the type again. Zero until set; not copied to clones (a copy may be of another type).
    uint16_t typeTags() const { return typeTags_; }
    void SetTypeTags(uint16_t t) { typeTags_ = t; }

protected:
    Component(const Component& other);
    Component& operator=(const Component&) = delete;

private:
    friend class GameObject;
    friend class Engine;
    friend class PoolManager;
    friend class RoutineScheduler;
    // Stops the routines this component started (they end at their next wake-up check),
    // telling their scheduler that an owner changed.
    void StopRoutines();
    void TellRoutineScheduler();
    GameObject* owner_ = nullptr;
    mutable std::shared_ptr<LifeToken> life_;  // null until Life() is first asked for
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    // started_ && enabled_ && !destroyed_, kept with them: the per-step walks test one flag.
    bool stepReady_ = false;
    bool listed_ = false;  // on the engine's per-step lists (once started)
    void RefreshStepReady() { stepReady_ = started_ && enabled_ && !destroyed_; }
    uint32_t routineEpoch_ = 0;                   // bumped when the object's routines must stop
    RoutineScheduler* routineOwnerOf_ = nullptr;  // its engine's scheduler, once it started a routine
    uint64_t order_ = 0;                          // creation order: callbacks run in this order
    uint8_t callbackMask_ = kHasFixedUpdate | kHasUpdate | kHasLateUpdate | kHasApplicationFocus;
    uint16_t typeTags_ = 0;
};

template <class T>
constexpr uint8_t CallbackMaskOf() {
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= Component::kHasFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= Component::kHasUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= Component::kHasLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationFocus), void (Component::*)(bool)>)
        m |= Component::kHasApplicationFocus;
    return m;
}

// CRTP helper: gives a component a Clone() that copy-constructs it.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

protected:
    Cloneable() = default;
    Cloneable(const Cloneable&) = default;
};

}  // namespace eng

#include "platform/core/GameObject.h"

inline void eng::Component::StopRoutines() {
    ++routineEpoch_;
    if (routineOwnerOf_) TellRoutineScheduler();
}

// Inline: the per-frame callbacks ask for these many times a frame.
inline eng::Transform& eng::Component::transform() const { return owner_->transform(); }
inline eng::Engine& eng::Component::engine() const { return owner_->engine(); }
inline bool eng::Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

template <class T>
T* eng::Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

template <class T>
T* eng::CloneMap::MapComponent(const T* original) const {
    if (!original) return nullptr;
    GameObject* clone = Find(&original->gameObject());
    if (!clone) return nullptr;
    const auto& src = original->gameObject().components();
    const auto& dst = clone->components();
    for (size_t i = 0; i < src.size() && i < dst.size(); ++i)
        if (src[i].get() == original) return ComponentCast<T>(dst[i].get());
    return nullptr;
}
