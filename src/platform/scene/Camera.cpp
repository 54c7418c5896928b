#include "platform/scene/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"

namespace eng {

namespace {

Camera* FirstCamera(GameObject& o) {
    if (!o.activeInHierarchy()) return nullptr;
    if (auto* c = o.GetComponent<Camera>(); c && c->enabled()) return c;
    for (Transform* ch : o.transform().children())
        if (auto* c = FirstCamera(ch->gameObject())) return c;
    return nullptr;
}

}  // namespace

Camera* Camera::Main(Engine& engine) {
    if (GameObject* tagged = engine.FindWithTag(kMainCameraTag))
        if (auto* c = tagged->GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    for (GameObject* root : engine.Roots())
        if (auto* c = FirstCamera(*root)) return c;
    return nullptr;
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    aspect = aspect > 0 ? aspect : 1.0f;
    const float n = std::max(1e-4f, nearClipPlane);
    const float f = std::max(n * 1.001f, farClipPlane);
    if (orthographic) {
        const float h = orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect, n, f);
}

glm::mat4 Camera::ViewMatrix(const glm::vec3& shake) const {
    const Transform& t = transform();
    // Position and rotation only: a scaled camera object must not distort the view.
    const glm::mat4 eye = glm::translate(glm::mat4(1.0f), t.position() + shake) * glm::mat4_cast(t.rotation());
    // The eye looks along its +Z; GL looks down -Z. Flipping Z keeps +X on the right.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(eye);
}

}  // namespace eng
