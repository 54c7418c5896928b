#pragma once
// How wide a one-line text is at a pixel size. The renderer measures with the font it
// draws with; without a window an estimate stands in (EstimatedTextMeasure).
#include <string_view>

namespace eng {

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Width in pixels of `text` on one line at `pixelSize`.
    virtual float LineWidth(std::string_view text, int pixelSize, bool bold) = 0;
};

}  // namespace eng
