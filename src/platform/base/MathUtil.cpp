#include "platform/base/MathUtil.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/base/PortableMath.h"

namespace eng {

glm::quat QuatFromEuler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = AngleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = AngleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = AngleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::quat AngleAxis(float radians, const glm::vec3& v) {
    const float s = pmath::Sin(radians * 0.5f);
    return glm::quat(pmath::Cos(radians * 0.5f), v * s);
}

glm::quat QuatFromRadians(const glm::vec3& e) {
    const glm::vec3 h = e * 0.5f;
    const glm::vec3 c(pmath::Cos(h.x), pmath::Cos(h.y), pmath::Cos(h.z));
    const glm::vec3 s(pmath::Sin(h.x), pmath::Sin(h.y), pmath::Sin(h.z));
    return glm::quat(c.x * c.y * c.z + s.x * s.y * s.z, s.x * c.y * c.z - c.x * s.y * s.z,
                     c.x * s.y * c.z + s.x * c.y * s.z, c.x * c.y * s.z - s.x * s.y * c.z);
}

glm::quat Slerp(const glm::quat& x, const glm::quat& y, float a) {
    glm::quat z = y;
    float cosTheta = glm::dot(x, y);
    // The short way round: one of them negated.
    if (cosTheta < 0.0f) {
        z = -y;
        cosTheta = -cosTheta;
    }
    // Nearly the same rotation: sin(angle) would be a zero denominator, so a straight mix.
    if (cosTheta > 1.0f - glm::epsilon<float>())
        return glm::quat(glm::mix(x.w, z.w, a), glm::mix(x.x, z.x, a), glm::mix(x.y, z.y, a), glm::mix(x.z, z.z, a));
    const float angle = pmath::Acos(cosTheta);
    return (pmath::Sin((1.0f - a) * angle) * x + pmath::Sin(a * angle) * z) / pmath::Sin(angle);
}

float WrapDegrees(float a) {
    float w = std::fmod(a, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;
    return w;
}

glm::vec3 EulerFromQuat(const glm::quat& qIn) {
    const glm::quat q = glm::normalize(qIn);
    // Rotation matrix of q = Ry * Rx * Rz; m[col][row] in glm.
    const glm::mat3 m = glm::mat3_cast(q);
    // For R = Ry Rx Rz: R[1][2] (row 1, col 2) = -sin(x)
    const float sx = -m[2][1];
    float x, y, z;
    if (std::fabs(sx) < 0.9999f) {
        x = pmath::Asin(std::clamp(sx, -1.0f, 1.0f));
        y = pmath::Atan2(m[2][0], m[2][2]);
        z = pmath::Atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = pmath::Atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

}  // namespace eng
