#include "platform/core/Animator.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace eng {

void Animator::AddState(std::string name, float length, bool loop) {
    states_.push_back({std::move(name), std::max(0.0f, length), loop, {}});
    nextCheck_ = kCheckNow;
    if (current_.empty()) current_ = states_.back().name;
    // The first state of that name stays the current one; a state named by a transition
    // before it existed becomes current once added.
    if (currentIndex_ == kNoState && states_.back().name == current_) currentIndex_ = states_.size() - 1;
}

size_t Animator::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return i;
    return kNoState;
}

Animator::State* Animator::Current() { return currentIndex_ < states_.size() ? &states_[currentIndex_] : nullptr; }

const Animator::State* Animator::Current() const {
    return currentIndex_ < states_.size() ? &states_[currentIndex_] : nullptr;
}

Animator::State* Animator::FindState(std::string_view name) {
    const size_t i = IndexOf(name);
    return i == kNoState ? nullptr : &states_[i];
}

void Animator::AddEvent(std::string_view state, float time, std::function<void()> fn) {
    if (State* s = FindState(state)) s->events.push_back({time, std::move(fn)});
    nextCheck_ = kCheckNow;
}

void Animator::AddTransition(std::string_view from, std::string_view to, std::string_view param, bool value) {
    transitions_.push_back({std::string(from), std::string(to), std::string(param), value});
}

void Animator::Play(std::string_view state) {
    if (!FindState(state)) {
        engine().log().Warning("Animator: no state '" + std::string(state) + "' on " + gameObject().name());
        return;
    }
    current_ = std::string(state);
    currentIndex_ = IndexOf(current_);
    stateTime_ = 0;
    nextCheck_ = kCheckNow;
    // Events at time 0 fire on the first update, as a played clip's would.
}

void Animator::SetBool(std::string_view name, bool value) {
    for (auto& b : bools_)
        if (b.first == name) {
            b.second = value;
            CheckTransitions();
            return;
        }
    bools_.emplace_back(std::string(name), value);
    CheckTransitions();
}

bool Animator::GetBool(std::string_view name) const {
    for (const auto& b : bools_)
        if (b.first == name) return b.second;
    return false;
}

void Animator::CheckTransitions() {
    for (const auto& t : transitions_)
        if (t.from == current_ && GetBool(t.param) == t.value) {
            current_ = t.to;
            currentIndex_ = IndexOf(current_);
            stateTime_ = 0;
            nextCheck_ = kCheckNow;
            return;
        }
}

float Animator::normalizedTime() const {
    const State* s = Current();
    if (!s) return 0;
    return s->length > 0 ? stateTime_ / s->length : 1.0f;
}

bool Animator::finished() const {
    const State* s = Current();
    if (!s) return true;
    return !s->loop && stateTime_ >= s->length;
}

void Animator::Update() {
    const float dt = engine().time().deltaTime();
    if (dt >= 0) {
        const float sum = stateTime_ + dt;
        if (sum < nextCheck_) {
            stateTime_ = sum;
            return;
        }
    }
    State* s = Current();
    if (!s) return;
    // Distinct names are distinct first states: the index tells whether an event changed state.
    const size_t playing = currentIndex_;
    const float before = stateTime_;
    stateTime_ += dt;
    float after = stateTime_;
    bool wrapped = false;
    if (s->loop && s->length > 0 && after >= s->length) {
        after = s->length;
        wrapped = true;
    }
    // An event fires once when the state's time passes it (time 0 on the first update).
    const size_t n = s->events.size();
    for (size_t i = 0; i < n; ++i) {
        const float t = s->events[i].time;
        const bool hit = (before == 0 && t == 0) || (t > before && t <= after);
        if (hit) {
            auto fn = s->events[i].fn;
            if (fn) fn();
            if (currentIndex_ != playing) return;  // the event changed state
            s = Current();                         // an event may have added states
            if (!s) return;
        }
    }
    if (wrapped) stateTime_ -= s->length;
    PlanNextCheck();
}

void Animator::PlanNextCheck() {
    const State* s = Current();
    if (!s) {
        nextCheck_ = kCheckNow;
        return;
    }
    // Time only grows until then: an event fires once the time reaches it (one at 0 on an
    // update from 0), a loop wraps at its end.
    float next = s->loop && s->length > 0 ? s->length : std::numeric_limits<float>::infinity();
    for (const Event& e : s->events) {
        if (e.time == 0 && stateTime_ == 0) {
            next = kCheckNow;
            break;
        }
        if (e.time > stateTime_) next = std::min(next, e.time);
    }
    nextCheck_ = next;
}

}  // namespace eng
