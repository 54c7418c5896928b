#include "gameplay/GradientBackground.h"

#include "platform/scene/Texture2D.h"
#include "platform/ui/UiImage.h"

void GradientBackground::Awake() {
    if (eng::UiRawImage* img = backgroundImage.Get()) img->color = glm::vec4(1, 1, 1, 1);
    backgroundTexture = std::make_shared<eng::Texture2D>(TEXTURE_WIDTH, TEXTURE_HEIGHT);
    backgroundTexture->wrapMode = eng::TextureWrapMode::Clamp;
    backgroundTexture->filterMode = eng::FilterMode::Bilinear;
    if (initOnAwake) SetColor(startColor, endColor);
}

void GradientBackground::SetColor(const glm::vec4& color1, const glm::vec4& color2) {
    if (!backgroundTexture) return;  // before creation: nothing to paint yet
    const int last = TEXTURE_HEIGHT - 1;
    for (int k = 0; k <= last; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(last);
        // mix is exact at both ends: row 0 is color1 and the top row color2.
        backgroundTexture->SetPixel(0, k, glm::mix(color1, color2, f));
    }
    backgroundTexture->Apply();
    if (eng::UiRawImage* img = backgroundImage.Get()) img->texture = backgroundTexture;
}
