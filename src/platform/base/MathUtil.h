#pragma once
// Rotation helpers with the engine's Euler convention: degrees, applied about Z, then X,
// then Y (q = qY * qX * qZ); angles read back in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

glm::quat QuatFromEuler(const glm::vec3& degrees);
// glm's angleAxis, quat(eulerRadians) and slerp, step for step, on the portable
// trigonometry (PortableMath.h): glm's own call the C library's.
glm::quat AngleAxis(float radians, const glm::vec3& unitAxis);
glm::quat QuatFromRadians(const glm::vec3& eulerRadians);
glm::quat Slerp(const glm::quat& from, const glm::quat& to, float t);
glm::vec3 EulerFromQuat(const glm::quat& q);
// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);

}  // namespace eng
