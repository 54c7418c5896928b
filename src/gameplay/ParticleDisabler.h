#pragma once
// Switches a particle effect's object off once the effect (with the effects of its
// children) has finished; for a pooled effect that hands it back to its pool. The check
// runs every checkDelay seconds while the object is active, counted on the frame clock
// (no routine is started per activation, so a pooled splat allocates nothing when reused).
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class ParticleEffect;
}

class ParticleDisabler : public eng::Cloneable<ParticleDisabler> {
public:
    static constexpr float CHECK_INTERVAL = 0.1f;

    eng::Handle<eng::ParticleEffect> ps;
    float checkDelay = CHECK_INTERVAL;

    ParticleDisabler() = default;
    ParticleDisabler(const ParticleDisabler& other) : eng::Cloneable<ParticleDisabler>(other) {}

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool AnyAlive() const;
    bool checking_ = false;
    double nextCheck_ = 0;
};
