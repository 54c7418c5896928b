/*
 * Picks the font size a UI text is drawn at by searching between two bounds for the largest one
 * whose measured line fits the box.
 */
#include "platform/ui/UiText.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextMeasure.h"

namespace eng {

int UiText::ShownFontSize(float boxWidth, float pixelsPerUnit, TextMeasure& measure) const {
    if (!bestFit || text.empty()) return fontSize;
    const int hi = std::max(1, fontSize);
    const int lo = std::clamp(minFontSize, 1, hi);
    const float boxPixels = boxWidth * pixelsPerUnit;
    auto fits = [&](int size) {
        const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * pixelsPerUnit)));
        return measure.LineWidth(text, px, bold) <= boxPixels;
    };
    if (fits(hi)) return hi;
    // Widths grow with the size: the largest size that fits, by bisection.
    int good = lo;
    int bad = hi;
    if (!fits(lo)) return lo;
    // `good` fits and `bad` does not throughout: from 24 and 48 the first probe is 36, and the
    // search ends when the two are neighbours.
    while (bad - good > 1) {
        const int mid = (good + bad) / 2;
        (fits(mid) ? good : bad) = mid;
    }
    return good;
}

}  // namespace eng
