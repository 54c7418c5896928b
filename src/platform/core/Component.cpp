/*
 * Keeps a component's enabled flag, callbacks and timed work in step. SetEnabled pairs OnEnable
 * with OnDisable through enabledCalled_, while routines go to the engine's scheduler and delayed
 * calls to the engine, both under this component as owner. Destruction marks an existing life
 * token dead for whoever still holds it.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/RoutineScheduler.h"

namespace eng {

Component::Component() = default;

// The other fields keep their defaults, so a copy has no owner or life token and gets its own
// Awake and Start.
Component::Component(const Component& other) : enabled_(other.enabled_), callbackMask_(other.callbackMask_) {}

Component::~Component() {
    if (life_) life_->alive = false;
    if (routineOwnerOf_) TellRoutineScheduler();
}

void Component::TellRoutineScheduler() { routineOwnerOf_->OwnerStopped(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    RefreshStepReady();
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return;
    if (on) {
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        if (!enabledCalled_) {
            // Set before the call, so an OnEnable that disables its own component still gets the
            // matching OnDisable.
            enabledCalled_ = true;
            OnEnable();
        }
        // Queues the Start that a component disabled at activation missed; those already started
        // or queued are skipped.
        engine().OnObjectActivated(*owner_);
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (destroyed_ || !owner_ || !owner_->activeInHierarchy()) return {};  // as engines refuse on inactive objects
    return engine().routines().Start(std::move(routine), this);
}

void Component::StopCoroutine(RoutineHandle& handle) { handle.Stop(); }

void Component::StopAllCoroutines() { StopRoutines(); }

void Component::Invoke(std::string_view name, std::function<void()> fn, float delay, float repeatRate) {
    if (destroyed_) return;
    engine().AddDelayedCall(this, name, std::move(fn), delay, repeatRate);
}

void Component::CancelInvoke(std::string_view name) { engine().CancelDelayedCalls(this, name, false); }
void Component::CancelInvoke() { engine().CancelDelayedCalls(this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return engine().HasDelayedCall(this, name); }

}  // namespace eng
