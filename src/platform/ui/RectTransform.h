#pragma once
// Layout data of a UI element, in reference units (the canvas is 1080 x 1920, origin at its
// bottom-left, y up). The element's pivot sits at its object's Transform local position
// (x, y), measured from the parent element's pivot, as engines place UI nodes; the local
// rotation (about the viewing axis) and scale apply about the pivot. Anchors only set the
// size: size = (anchorMax - anchorMin) * parent size + sizeDelta.
//
// A UI object without a RectTransform is laid out as if it stretched over its parent
// with the parent's pivot (a plain grouping node).
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace eng {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const glm::vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform : public Cloneable<RectTransform> {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Size of the parent's rectangle (the reference resolution at a canvas root).
    glm::vec2 parentSize() const;
    // This element's size.
    glm::vec2 size() const;
    // The element's rectangle in its own space (relative to the pivot), as engines report it.
    UiRect rect() const;
    // Sets sizeDelta so that size() becomes `s` under the current anchors.
    void SetSize(const glm::vec2& s);

    // The pivot relative to the anchor reference point (the point between the anchors that
    // the pivot's fractions select), and the setter that moves the Transform to match.
    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(const glm::vec2& p);

    // Convenience for scene code.
    // Anchors and pivot at `anchor` (e.g. {0.5, 1} for top centre), placed at `offset`
    // from that anchor point, with the given size.
    void Place(const glm::vec2& anchor, const glm::vec2& offset, const glm::vec2& size);
    // Stretches over the parent with insets in reference units.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // Pivot of the parent element as a fraction of its size ({0.5, 0.5} at a canvas root).
    glm::vec2 parentPivot() const;
};

// Helpers used by the layout and the UI system: the size and pivot an object's element has.
glm::vec2 UiElementSize(const GameObject& o);
glm::vec2 UiElementPivot(const GameObject& o);

}  // namespace eng
