/*
 * Spawns a pooled splat on each OnHit, attaches it to the next ring and plays the contact sound
 * and vibration. The splats handed out are remembered in splats_, and the ball's smash event hides
 * them all at once. The subscription follows the component's enabled state.
 */
#include "gameplay/PlayerHitParticle.h"

#include "gameplay/LevelController.h"
#include "gameplay/Platform.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/core/PoolManager.h"
#include "platform/core/TweenManager.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/audio/AudioController.h"
#include "platform/audio/Vibration.h"
#include "platform/store/GameSettingsStore.h"

void PlayerHitParticle::Awake() {
    splats_.reserve(POOL_SIZE * 2);
    if (eng::GameObject* templ = hitParticle.Get()) engine().pools().CreatePool(POOL_NAME, *templ, POOL_SIZE, 1);
}

void PlayerHitParticle::OnEnable() {
    // The ball must have published itself by now; otherwise nothing is subscribed until the next
    // enable.
    PlayerController* p = PlayerController::instance.Get();
    if (!p) return;
    p->OnPlayerDestructPlatform.Add(this, [this](Platform* platform) { OnPlayerDestructPlatform(platform); });
    subscribedTo_ = eng::MakeHandle(p);
}

void PlayerHitParticle::OnDisable() {
    // Unsubscribes from the ball that was joined, since the published instance may be another one
    // by now.
    if (PlayerController* p = subscribedTo_.Get()) p->OnPlayerDestructPlatform.Remove(this);
    subscribedTo_.Reset();
}

// The list is not cleared, because the pool can hand the same objects out again.
void PlayerHitParticle::OnPlayerDestructPlatform(Platform* /*platform*/) {
    for (const auto& h : splats_)
        if (eng::GameObject* o = h.Get()) o->SetActive(false);
}

void PlayerHitParticle::OnHit() {
    eng::Engine& e = engine();
    // A splat is only seen: headless (visual work skipped) the contact only sounds and buzzes.
    eng::GameObject* splat = e.tweens().skipVisual() ? nullptr : e.pools().Spawn(POOL_NAME);
    if (splat) {
        bool known = false;
        // A reused splat is already in the list; adding it again would make the list grow with
        // every bounce.
        for (const auto& h : splats_) known = known || h.Is(splat);
        if (!known) splats_.push_back(eng::MakeHandle(splat));
        LevelController* lc = levelController.Get();
        Platform* ring = lc ? lc->NextPlatform() : nullptr;
        eng::Transform& t = splat->transform();
        t.SetParent(ring ? &ring->transform() : nullptr);
        // The world position is set after the parent, so the splat lands at the ball whatever the
        // ring's own placement is.
        if (const eng::Transform* at = playerPosition.Get()) t.SetPosition(at->position() + particleOffset);
        if (auto* effect = splat->GetComponent<eng::ParticleEffect>()) effect->Play();
    }
    e.Get<eng::AudioController>().PlaySound(audioSettings.hitClip, HIT_VOLUME);
    if (e.gameSettings().vibration() && audioSettings.shortVibration != 0)
        e.Get<eng::Vibration>().Vibrate(audioSettings.shortVibration);
}
