#pragma once
// A simple rigid body: gravity, linear and angular velocity, integrated on each physics
// step by the physics world (semi-implicit Euler on the object's world pose). Enough for
// the shards of a shattered ball; bodies do not collide with each other or the scene.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace eng {

class PhysicsWorld;

enum class ForceMode {
    Force,           // strength is a force applied for one physics step (dv = F dt / m)
    Impulse,         // strength is an impulse (dv = F / m)
    VelocityChange,  // dv = F, whatever the mass
    Acceleration     // dv = F dt, whatever the mass
};

class RigidBody : public Cloneable<RigidBody> {
public:
    RigidBody() = default;
    RigidBody(const RigidBody& other);  // a clone starts at rest, outside the world
    ~RigidBody() override;

    float mass = 1.0f;
    float drag = 0.0f;          // linear damping per second
    float angularDrag = 0.05f;  // angular damping per second
    bool useGravity = true;
    bool isKinematic = false;  // kinematic bodies are not moved by the step or by forces
    // Nothing but drawing reads where this body goes (no collider rides on it, no rule
    // reads its pose or velocity): while visual work is skipped (headless, see
    // TweenManager::skipVisual) the step leaves it where it is.
    bool visualOnly = false;

    const glm::vec3& velocity() const { return velocity_; }
    void SetVelocity(const glm::vec3& v) { velocity_ = v; }
    const glm::vec3& angularVelocity() const { return angularVelocity_; }  // radians/s, world axes
    void SetAngularVelocity(const glm::vec3& w) { angularVelocity_ = w; }

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // The common engine's explosion: the body is pushed along the line from `center`
    // (lowered by upwardsModifier for the direction only) to its position, with strength
    // falling linearly from `strength` at the centre to 0 at `radius` (radius 0: no falloff).
    // A body beyond the radius is untouched. Impulse by default: the ball's shards receive
    // "an impulse explosion force".
    void AddExplosionForce(float strength, const glm::vec3& center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Impulse);

    // Stops the body (velocities zero).
    void Sleep();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // One integration step (called by the world).
    void Integrate(float dt, const glm::vec3& gravity);

private:
    friend class PhysicsWorld;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    PhysicsWorld* world_ = nullptr;
};

}  // namespace eng
