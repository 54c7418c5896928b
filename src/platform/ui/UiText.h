#pragma once
// A UI text: plain state the renderer draws (SDL2_ttf) and tests read.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace eng {

class TextMeasure;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class UiText : public Cloneable<UiText> {
public:
    std::string text;
    int fontSize = 48;  // reference units (pixels at 1080 x 1920)
    glm::vec4 color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    // Texts do not catch touches unless asked to (labels on buttons stay transparent).
    bool raycastTarget = false;
    // Shrink to fit: shown on one line, never wrapped, at the largest size from fontSize
    // down to minFontSize at which it fits its box (at minFontSize when none does).
    bool bestFit = false;
    int minFontSize = 24;

    // The size the text shows at in a box `boxWidth` units wide, measured at
    // `pixelsPerUnit` pixels per unit; fontSize unless bestFit.
    int ShownFontSize(float boxWidth, float pixelsPerUnit, TextMeasure& measure) const;
};

}  // namespace eng
