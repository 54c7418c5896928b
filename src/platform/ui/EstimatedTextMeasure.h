#pragma once
// A deterministic width estimate for runs without a font (headless): per-character
// advances close to the UI font's (DejaVu Sans), rounded up so a text the estimate fits
// also fits when drawn.
#include "platform/ui/TextMeasure.h"

namespace eng {

class EstimatedTextMeasure : public TextMeasure {
public:
    float LineWidth(std::string_view text, int pixelSize, bool bold) override;
    // Advance of one character in em (pixels per pixel of font size).
    static float Advance(unsigned char c, bool bold);
};

}  // namespace eng
