#pragma once
// Switches a particle effect's object off once the effect (with the effects of its
// children) has finished; for a pooled effect that hands it back to its pool.
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"

namespace eng {
class ParticleEffect;
}

class ParticleDisabler : public eng::Cloneable<ParticleDisabler> {
public:
    static constexpr float CHECK_INTERVAL = 0.1f;

    eng::Handle<eng::ParticleEffect> ps;
    eng::WaitForSeconds checkDelay{CHECK_INTERVAL};

    ParticleDisabler() = default;
    ParticleDisabler(const ParticleDisabler& other) : eng::Cloneable<ParticleDisabler>(other) {}

    void OnEnable() override;

private:
    eng::Routine CheckIfAlive();
    bool AnyAlive() const;
};
