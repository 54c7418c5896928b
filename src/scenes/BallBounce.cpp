#include "scenes/BallBounce.h"

#include <string_view>

#include "platform/core/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/TweenManager.h"

void BallBounce::LateUpdate() {
    // The model is drawn, never hit: its collider-free hop is left out when nothing draws.
    if (engine().tweens().skipVisual()) return;
    // Every frame: a view of known length compares sizes first, without measuring the literal.
    static constexpr std::string_view kBounce = BOUNCE_STATE;
    const eng::Animator* a = animator.Get();
    float y = baseY;
    if (a && a->currentState() == kBounce) {
        const float u = a->normalizedTime();
        y += height * 4.0f * u * (1.0f - u);
    }
    glm::vec3 p = transform().localPosition();
    if (p.y != y) {
        p.y = y;
        transform().SetLocalPosition(p);
    }
}
