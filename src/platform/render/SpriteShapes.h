#pragma once
// The code-drawn sprites: the shape the 2D batch draws for each sprite name of the UI
// model, the aspect ratio it keeps under preserveAspect, and an optional mark drawn on it.
#include <string_view>

#include <glm/glm.hpp>

#include "platform/render/Batch2D.h"
#include "platform/render/TextCache.h"

namespace eng::render {

struct SpriteInfo {
    Shape shape = Shape::Rect;
    float aspect = 0.0f;          // width / height of the drawing; 0: stretches freely
    const char* glyph = nullptr;  // text drawn on the shape (the bank note's currency sign)
    glm::vec4 glyphColor{1, 1, 1, 1};
    FontFace glyphFace = FontFace::Bold;
    // Only the glyph is drawn, filling the element (an icon of the icon or emoji font); the
    // shape is the fallback where that font is missing.
    bool glyphOnly = false;
};

// An unknown name is drawn as "rect".
SpriteInfo SpriteByName(std::string_view name);

}  // namespace eng::render
