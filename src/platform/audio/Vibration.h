#pragma once
// The vibration facility (engine.Get<eng::Vibration>()). On a desktop a vibration is a
// short camera shake of the requested length, which the renderer reads through
// ShakeOffset(); every request is written to the debug log. Callers decide whether to
// vibrate (the game settings' "vibration" switch is theirs to check).
#include <cstdint>

#include <glm/glm.hpp>

namespace eng {

class Engine;

class Vibration {
public:
    explicit Vibration(Engine& engine);

    // Vibrates for `milliseconds` (nothing for 0 or less, but still logged).
    void Vibrate(int milliseconds);

    uint64_t count() const { return count_; }           // requests with a positive length
    int lastDuration() const { return lastDuration_; }  // ms of the last such request
    bool shaking() const;
    // Camera offset in world units now (zero when not shaking); fades over the shake.
    glm::vec3 ShakeOffset() const;
    float amplitude = 0.06f;  // world units at the start of a shake

private:
    double Now() const;
    Engine& engine_;
    double start_ = -1.0;
    double until_ = -1.0;
    uint64_t count_ = 0;
    int lastDuration_ = 0;
};

}  // namespace eng
