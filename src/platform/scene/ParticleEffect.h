#pragma once
// A particle effect model: play, stop, alive and stopped queries. Emission is described
// (rate, burst, lifetime, speed, colour, size) so the renderer can draw billboards;
// nothing is simulated per particle when no renderer is attached.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace eng {

class ParticleEffect : public Cloneable<ParticleEffect> {
public:
    float duration = 1.0f;  // emission time of one play
    bool loop = false;
    bool playOnAwake = false;
    float lifetime = 0.5f;  // of one particle
    float rate = 30.0f;     // particles per second while emitting
    int burst = 0;          // particles at play
    float speed = 2.0f;
    float size = 0.1f;
    glm::vec3 drift{0, 0, 0};  // a velocity every particle also moves with (flames rise)
    glm::vec4 color{1, 1, 1, 1};

    void Play();
    void Stop();  // stops emitting; alive until the last particle's lifetime ends
    void Clear();
    bool isPlaying() const;  // emitting
    bool isStopped() const { return !isPlaying() && !IsAlive(); }
    bool IsAlive() const;  // emitting or particles still visible
    double playStartTime() const { return playStart_; }
    double stopTime() const { return stop_; }

    void Awake() override;

private:
    double Now() const;
    double playStart_ = -1e9;
    double stop_ = -1e9;  // time emission ended or was stopped
    bool playing_ = false;
};

}  // namespace eng
