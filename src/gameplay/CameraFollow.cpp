/*
 * Changes only the camera's height: Init jumps straight to the target's y plus offsetY, and
 * FixedUpdate then closes part of the remaining gap.
 */
#include "gameplay/CameraFollow.h"

#include <glm/glm.hpp>

#include "platform/core/Engine.h"

void CameraFollow::Awake() { refTransform = &transform(); }

void CameraFollow::Init() {
    const eng::Transform* t = target.Get();
    if (!t || !refTransform) return;
    glm::vec3 p = refTransform->position();
    p.y = t->position().y + offsetY;
    refTransform->SetPosition(p);
}

void CameraFollow::FixedUpdate() {
    const eng::Transform* t = target.Get();
    if (!t || !refTransform) return;
    const glm::vec3 current = refTransform->position();
    if (current.y <= minYPosition) return;
    const glm::vec3 goal(current.x, t->position().y + offsetY, current.z);
    const float f = engine().time().fixedDeltaTime() * speed;
    // With speed 5 and a step of 0.02 s, f is 0.1, so a gap of 2 shrinks to 1.8.
    refTransform->SetPosition(current + (goal - current) * f);
}
