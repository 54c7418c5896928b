/*
 * Derives emission and visibility from two clock times, with no per-frame update: Play sets both,
 * Stop can move the end earlier, and the queries compare them with engine time.
 */
#include "platform/scene/ParticleEffect.h"

#include "platform/core/Engine.h"

namespace eng {

double ParticleEffect::Now() const { return engine().time().time(); }

void ParticleEffect::Awake() {
    if (playOnAwake) Play();
}

void ParticleEffect::Play() {
    playStart_ = Now();
    playing_ = true;
    stop_ = loop ? 1e300 : playStart_ + duration;
}

void ParticleEffect::Stop() {
    if (!playing_) return;
    const double now = Now();
    if (now < stop_) stop_ = now;
    playing_ = false;
}

void ParticleEffect::Clear() {
    playing_ = false;
    playStart_ = -1e9;
    stop_ = -1e9;
}

bool ParticleEffect::isPlaying() const { return playing_ && Now() < stop_; }

bool ParticleEffect::IsAlive() const {
    const double now = Now();
    if (playing_ && now < stop_) return true;
    // Played at 10 with duration 1 and lifetime 0.5, it emits until 11 and is alive until 11.5.
    return playStart_ > -1e9 && now < stop_ + lifetime;
}

}  // namespace eng
