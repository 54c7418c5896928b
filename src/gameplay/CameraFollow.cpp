/*
 * Moves the camera node vertically after its target: Init, which needs Awake to have run, jumps to
 * the target's height plus offsetY, and FixedUpdate then closes part of the remaining gap per
 * step.
 */
#include "gameplay/CameraFollow.h"

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/TweenManager.h"

void CameraFollow::Awake() { refTransform = &transform(); }

void CameraFollow::Init() {
    const eng::Transform* t = target.Get();
    if (!t || !refTransform) return;
    glm::vec3 p = refTransform->position();
    p.y = t->position().y + offsetY;
    refTransform->SetPosition(p);
}

void CameraFollow::FixedUpdate() {
    // Only the picture reads where the camera is (the UI is hit in screen space).
    if (engine().tweens().skipVisual()) return;
    const eng::Transform* t = target.Get();
    if (!t || !refTransform) return;
    const glm::vec3 current = refTransform->position();
    if (current.y <= minYPosition) return;
    const glm::vec3 goal(current.x, t->position().y + offsetY, current.z);
    const float f = engine().time().fixedDeltaTime() * speed;
    // With a step of 0.02 s and speed 5, f is 0.1, so a camera at height 10 with its goal at 8
    // moves to 9.8.
    refTransform->SetPosition(current + (goal - current) * f);
}
