#include "platform/core/Animator.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace eng {

void Animator::AddState(std::string name, float length, bool loop) {
    states_.push_back({std::move(name), std::max(0.0f, length), loop, {}});
    if (current_.empty()) current_ = states_.back().name;
}

Animator::State* Animator::FindState(std::string_view name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::AddEvent(std::string_view state, float time, std::function<void()> fn) {
    if (State* s = FindState(state)) s->events.push_back({time, std::move(fn)});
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
    stateTime_ = 0;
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
            stateTime_ = 0;
            return;
        }
}

float Animator::normalizedTime() const {
    for (const auto& s : states_)
        if (s.name == current_) return s.length > 0 ? stateTime_ / s.length : 1.0f;
    return 0;
}

bool Animator::finished() const {
    for (const auto& s : states_)
        if (s.name == current_) return !s.loop && stateTime_ >= s.length;
    return true;
}

void Animator::Update() {
    State* s = FindState(current_);
    if (!s) return;
    const std::string playing = current_;
    const float before = stateTime_;
    stateTime_ += engine().time().deltaTime();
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
            if (current_ != playing) return;  // the event changed state
            s = FindState(current_);
            if (!s) return;
        }
    }
    if (wrapped) stateTime_ -= s->length;
}

}  // namespace eng
