#pragma once
// The scene camera: clear colour, perspective or orthographic projection. It looks along
// its object's forward (+Z) with +Y up and +X to the right of the screen, the engine's
// convention. Plain state; the GL renderer reads it, headless code may switch it.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace eng {

class Engine;

class Camera : public Cloneable<Camera> {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  // clear colour
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees (perspective)
    float orthographicSize = 5.0f;  // half the view height in world units (orthographic)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // The first active, enabled camera tagged "MainCamera", else the first active, enabled
    // camera of the scene; none when there is no camera.
    static Camera* Main(Engine& engine);

    // OpenGL clip-space projection for a viewport of the given width / height.
    glm::mat4 ProjectionMatrix(float aspect) const;
    // World to eye space (GL convention: the eye looks down -Z). `shake` is a world-space
    // offset of the eye (the vibration's camera shake); it moves the view, not the object.
    glm::mat4 ViewMatrix(const glm::vec3& shake = glm::vec3(0.0f)) const;
};

}  // namespace eng
