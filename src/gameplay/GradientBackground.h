#pragma once
// Paints the screen background as a vertical two-colour gradient: a 1 x 9 texture, bottom
// row color1, top row color2, smoothed by bilinear filtering, shown by a raw image.
#include <memory>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class Texture2D;
class UiRawImage;
}  // namespace eng

class GradientBackground : public eng::Component {
public:
    static constexpr int TEXTURE_WIDTH = 1;
    static constexpr int TEXTURE_HEIGHT = 9;

    eng::Handle<eng::UiRawImage> backgroundImage;
    glm::vec4 startColor{1, 1, 1, 1};
    glm::vec4 endColor{1, 1, 1, 1};
    bool initOnAwake = false;
    std::shared_ptr<eng::Texture2D> backgroundTexture;

    void Awake() override;
    void SetColor(const glm::vec4& color1, const glm::vec4& color2);
};
