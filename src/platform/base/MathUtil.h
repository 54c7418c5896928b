#pragma once
// Rotation helpers with the engine's Euler convention: degrees, applied about Z, then X,
// then Y (q = qY * qX * qZ); angles read back in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);
// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);

}  // namespace eng
