#pragma once
// A UI text: plain state the renderer draws (SDL2_ttf) and tests read.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace eng {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class UiText : public Cloneable<UiText> {
public:
    std::string text;
    int fontSize = 48;                   // reference units (pixels at 1080 x 1920)
    glm::vec4 color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    // Texts do not catch touches unless asked to (labels on buttons stay transparent).
    bool raycastTarget = false;
};

}  // namespace eng
