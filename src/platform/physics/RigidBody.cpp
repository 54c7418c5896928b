/*
 * Turns forces, torques and explosions into velocity changes, then moves the transform by those
 * velocities in Integrate. AddForce and AddTorque share DeltaFor and take effect at once, so the
 * new velocity can be read before the next step. Enabling a body adds it to the PhysicsWorld;
 * disabling, destroying or destructing it removes it while world_ is set.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/base/MathUtil.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

// The velocities and world_ are left out on purpose: a copied world_ would make the clone's
// destructor remove a body that was never added.
RigidBody::RigidBody(const RigidBody& other)
    : Cloneable<RigidBody>(other),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      isKinematic(other.isKinematic),
      visualOnly(other.visualOnly) {}

RigidBody::~RigidBody() {
    if (world_) world_->Remove(*this);
}

void RigidBody::OnEnable() { engine().Get<PhysicsWorld>().Add(*this); }

void RigidBody::OnDisable() {
    if (world_) world_->Remove(*this);
}

void RigidBody::OnDestroy() {
    if (world_) world_->Remove(*this);
}

void RigidBody::Sleep() {
    velocity_ = glm::vec3(0.0f);
    angularVelocity_ = glm::vec3(0.0f);
}

static glm::vec3 DeltaFor(const glm::vec3& f, ForceMode mode, float mass, float dt) {
    const float m = mass > 0.0f ? mass : 1.0f;  // a massless body would fly off to infinity
    switch (mode) {
        case ForceMode::Force:
            // A force of 10 on mass 2 with a step of 0.02 adds 0.1.
            return f * (dt / m);
        case ForceMode::Impulse:
            return f / m;
        case ForceMode::VelocityChange:
            return f;
        case ForceMode::Acceleration:
            return f * dt;
    }
    return glm::vec3(0.0f);
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (isKinematic) return;
    const float dt = engine().time().fixedDeltaTime();
    velocity_ += DeltaFor(force, mode, mass, dt);
}

void RigidBody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (isKinematic) return;
    const float dt = engine().time().fixedDeltaTime();
    angularVelocity_ += DeltaFor(torque, mode, mass, dt);  // unit inertia: shards are small and alike
}

void RigidBody::AddExplosionForce(float strength, const glm::vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (isKinematic) return;
    const glm::vec3 pos = transform().position();
    const float dist = glm::length(pos - center);
    if (radius > 0.0f && dist > radius) return;
    const float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
    // The direction comes from a centre lowered by the upward modifier (lifts the pieces).
    glm::vec3 dir = pos - (center - glm::vec3(0.0f, upwardsModifier, 0.0f));
    const float len = glm::length(dir);
    // At the lowered centre there is no direction to normalise, so the push goes straight up.
    dir = len > 1e-6f ? dir / len : glm::vec3(0.0f, 1.0f, 0.0f);
    AddForce(dir * (strength * falloff), mode);
}

void RigidBody::Integrate(float dt, const glm::vec3& gravity) {
    if (isKinematic || dt <= 0.0f) return;
    if (useGravity) velocity_ += gravity * dt;
    // The clamp stops strong drag from reversing the motion: drag 60 at a step of 0.02 would give
    // a factor of -0.2.
    if (drag > 0.0f) velocity_ *= std::max(0.0f, 1.0f - drag * dt);
    if (angularDrag > 0.0f) angularVelocity_ *= std::max(0.0f, 1.0f - angularDrag * dt);
    Transform& t = transform();
    if (velocity_ != glm::vec3(0.0f)) t.SetPosition(t.position() + velocity_ * dt);
    const float w = glm::length(angularVelocity_);
    // The step's turn multiplies from the left because the angular velocity is in world axes.
    if (w > 1e-6f) t.SetRotation(AngleAxis(w * dt, angularVelocity_ / w) * t.rotation());
}

}  // namespace eng
