/*
 * Polls the particle effects under its object and deactivates the object at the first check that
 * finds none alive. OnEnable arms the check and sets when it is first due, Update runs it, and
 * OnDisable disarms it.
 */
#include "gameplay/ParticleDisabler.h"

#include "platform/core/Engine.h"
#include "platform/scene/ParticleEffect.h"

namespace {

// The effects of an object and its children count, as an effect's sub-emitters do.
bool AliveUnder(const eng::GameObject& o) {
    for (const auto& c : o.components())
        if (const auto* p = dynamic_cast<const eng::ParticleEffect*>(c.get()); p && !p->destroyed() && p->IsAlive())
            return true;
    for (const eng::Transform* child : o.transform().children())
        if (AliveUnder(child->gameObject())) return true;
    return false;
}

}  // namespace

bool ParticleDisabler::AnyAlive() const { return AliveUnder(gameObject()); }

void ParticleDisabler::OnEnable() {
    ps = eng::MakeHandle(GetComponent<eng::ParticleEffect>());
    checkDelay = CHECK_INTERVAL;
    checking_ = ps.Get() != nullptr;  // without an effect there is nothing to wait for
    nextCheck_ = engine().time().time() + checkDelay;
}

void ParticleDisabler::OnDisable() { checking_ = false; }

void ParticleDisabler::Update() {
    if (!checking_) return;
    const double now = engine().time().time();
    // The small tolerance keeps rounding in the sum from pushing a due check to the next frame.
    if (now + 1e-9 < nextCheck_) return;
    if (!ps.Get()) {
        checking_ = false;
        return;
    }
    // Counted from now, so a long frame leads to one check, not several catching up.
    nextCheck_ = now + checkDelay;
    if (!AnyAlive()) {
        checking_ = false;
        gameObject().SetActive(false);
    }
}
