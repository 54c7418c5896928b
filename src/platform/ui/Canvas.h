#pragma once
// The root of a tree of UI elements drawn over the scene (screen space). Canvases draw in
// ascending sortingOrder (ties: the one enabled first draws first) and hit-test in the
// reverse order, so an overlay with a higher order is drawn and touched above the others.
// The canvas covers the reference screen; its pivot (the object's RectTransform pivot, the
// centre by default) is the origin of its children's local positions. The canvas object's
// own Transform position is ignored. A Canvas below another canvas is only a grouping
// node of that canvas.
#include <cstdint>

#include "platform/core/Component.h"

namespace eng {

class UiSystem;

class Canvas : public Cloneable<Canvas> {
public:
    int sortingOrder = 0;
    // A canvas whose blocksRaycasts is false is drawn but never hit (a passive overlay).
    bool blocksRaycasts = true;

    uint64_t enableOrder() const { return enableOrder_; }

    Canvas() = default;
    Canvas(const Canvas& other)
        : Cloneable<Canvas>(other), sortingOrder(other.sortingOrder), blocksRaycasts(other.blocksRaycasts) {}
    ~Canvas() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiSystem;
    uint64_t enableOrder_ = 0;
    UiSystem* system_ = nullptr;  // set while registered
};

}  // namespace eng
