/*
 * Keeps an image's fill fraction within range.
 */
#include "platform/ui/UiImage.h"

#include <cmath>

namespace eng {

void UiImage::SetFillAmount(float amount) {
    // NaN fails both comparisons below and would otherwise be stored.
    if (std::isnan(amount)) amount = 0.0f;
    fillAmount_ = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
}

}  // namespace eng
