#pragma once
// World pose of a node as position, rotation and per-axis scale, composed down the parent
// chain the way Transform::TransformPoint applies it. Shape tests work in this frame: the
// rotation and translation removed, the scale applied to the shape's dimensions.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Transform.h"

namespace eng {

class Collider;

namespace physics {

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
};

inline Pose Compose(const Pose& parent, const Transform& t) {
    Pose p;
    p.position = parent.position + parent.rotation * (parent.scale * t.localPosition());
    p.rotation = parent.rotation * t.localRotation();
    p.scale = parent.scale * t.localScale();
    return p;
}

Pose PoseOf(const Transform* t);
bool OverlapsSphereAt(const Collider& c, const Pose& pose, const glm::vec3& center, float radius);
// The same with the sphere's centre already in the collider's rigid frame (rotation and
// translation removed) and the collider's world scale.
bool OverlapsRigid(const Collider& c, const glm::vec3& rigidCenter, const glm::vec3& scale, float radius);

}  // namespace physics
}  // namespace eng
