#include "gameplay/ParticleDisabler.h"

#include "platform/GameObject.h"
#include "platform/ParticleEffect.h"

void ParticleDisabler::OnEnable() {
    ps = eng::MakeHandle(GetComponent<eng::ParticleEffect>());
    checkDelay = eng::WaitForSeconds{CHECK_INTERVAL};
    StartCoroutine(CheckIfAlive());
}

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

eng::Routine ParticleDisabler::CheckIfAlive() {
    while (ps.Get()) {
        co_await checkDelay;
        if (!ps.Get()) co_return;
        if (!AnyAlive()) {
            gameObject().SetActive(false);
            co_return;
        }
    }
}
