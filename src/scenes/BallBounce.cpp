#include "scenes/BallBounce.h"

#include "platform/core/Animator.h"
#include "platform/core/GameObject.h"

void BallBounce::LateUpdate() {
    const eng::Animator* a = animator.Get();
    float y = baseY;
    if (a && a->currentState() == BOUNCE_STATE) {
        const float u = a->normalizedTime();
        y += height * 4.0f * u * (1.0f - u);
    }
    glm::vec3 p = transform().localPosition();
    if (p.y != y) {
        p.y = y;
        transform().SetLocalPosition(p);
    }
}
