#pragma once
// UI images: plain state the renderer draws and tests read.
//
// Sprites are named shapes the renderer draws in code. Names in use: "rect" (default),
// "rounded" (rounded rectangle), "circle", "ring" (a thick circle outline), "cash" (a
// banknote), "coin", "star", "wheel" (a wheel face of five sectors), "wheel_slot", "arrow",
// "gift", "check", "lock", "close" (a cross), "sound_on", "sound_off", "music_off",
// "vibration_on", "vibration_off", "fire". An unknown name is drawn as "rect". Sprites
// stretch to the element's rectangle unless preserveAspect is set.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/scene/Texture2D.h"

namespace eng {

// How a filled image shows fillAmount: Horizontal grows from the left (fillOrigin 0) or the
// right (1); Vertical from the bottom (0) or the top (1); Radial360 sweeps a full turn from
// the bottom (0), right (1), top (2) or left (3), clockwise unless fillClockwise is false.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class UiImage : public Cloneable<UiImage> {
public:
    std::string sprite = "rect";
    glm::vec4 color{1, 1, 1, 1};
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool raycastTarget = true;

    // 0..1; values outside are clamped (NaN gives 0). Ignored when fillMethod is None.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1.0f;
};

// An image that shows a texture (the gradient background).
class UiRawImage : public Cloneable<UiRawImage> {
public:
    std::shared_ptr<Texture2D> texture;  // shared: a clone shows the same texture
    glm::vec4 color{1, 1, 1, 1};
    bool raycastTarget = false;
};

}  // namespace eng
