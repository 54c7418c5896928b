#pragma once
// Frame and physics time of the engine. Game time is scaled by timeScale; waits, tweens
// and delayed calls use it. realtimeSinceStartup follows simulated time in headless runs.
#include <cstdint>

namespace eng {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 0.3333f;

    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    // Inside a physics step this is the step length, as engines report it.
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ * timeScale_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    double fixedTime() const { return fixedTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    double realtimeSinceStartup() const { return realtime_; }
    int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Addresses the routine scheduler reads its clocks from.
    const double* scaledClock() const { return &time_; }
    const double* realClock() const { return &realtime_; }

private:
    friend class Engine;
    double time_ = 0;
    double fixedTime_ = 0;
    double unscaledTime_ = 0;
    double realtime_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float fixedDeltaTime_ = kFixedDeltaTime;
    float timeScale_ = 1;
    int64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace eng
