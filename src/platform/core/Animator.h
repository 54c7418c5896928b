#pragma once
// A minimal animator: named states with a length, reset-and-play, bool parameters with
// transitions (state -> state when a parameter takes a value), and events at times.
// Between an update that finds something to do and the state time of the next event or
// loop end, an update only adds the frame's time (the same sums): the ball bounces all
// session and its contact events sound and buzz, so most of its updates have nothing else.
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace eng {

class Animator : public Cloneable<Animator> {
public:
    void AddState(std::string name, float length, bool loop = false);
    void AddEvent(std::string_view state, float time, std::function<void()> fn);
    void AddTransition(std::string_view from, std::string_view to, std::string_view param, bool value);
    // Resets the state to its start and plays it.
    void Play(std::string_view state);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    const std::string& currentState() const { return current_; }
    float stateTime() const { return stateTime_; }
    float normalizedTime() const;
    bool finished() const;

    void Update() override;

private:
    struct Event {
        float time;
        std::function<void()> fn;
    };
    struct State {
        std::string name;
        float length;
        bool loop;
        std::vector<Event> events;
    };
    struct Transition {
        std::string from, to, param;
        bool value;
    };
    static constexpr size_t kNoState = static_cast<size_t>(-1);
    State* FindState(std::string_view name);
    size_t IndexOf(std::string_view name) const;
    // The first state named current_ (null when no state has that name).
    State* Current();
    const State* Current() const;
    void CheckTransitions();
    // Works out nextCheck_ for the current state and time.
    void PlanNextCheck();
    static constexpr float kCheckNow = -std::numeric_limits<float>::infinity();

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<std::pair<std::string, bool>> bools_;
    std::string current_;
    size_t currentIndex_ = kNoState;  // IndexOf(current_), kept with it
    float stateTime_ = 0;
    // An update whose new time stays below this has no event to fire and no loop to wrap.
    float nextCheck_ = kCheckNow;
};

}  // namespace eng
