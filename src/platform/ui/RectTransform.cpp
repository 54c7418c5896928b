/*
 * Computes element sizes, pivots and positions by walking up the parent chain on each call, with
 * no cached results, so a changed anchor or parent size shows at once. Positions are stored in the
 * Transform, measured from the parent's pivot; the anchored position is derived from it by
 * subtracting an anchor reference point. The setters therefore need the anchors and pivot in place
 * before they move the Transform.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace eng {

namespace {
// A canvas object that is not inside another canvas covers the reference screen.
bool IsRootCanvas(const GameObject& o) {
    if (!o.GetComponent<Canvas>()) return false;
    for (const Transform* p = o.transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}
}  // namespace

glm::vec2 UiElementSize(const GameObject& o) {
    // A root canvas takes the reference size even if it has a RectTransform; its anchors and
    // sizeDelta are ignored.
    if (IsRootCanvas(o)) return UiSystem::referenceResolution();
    const Transform* parent = o.transform().parent();
    const glm::vec2 ps = parent ? UiElementSize(parent->gameObject()) : UiSystem::referenceResolution();
    const auto* rt = o.GetComponent<RectTransform>();
    if (!rt) return ps;
    // With a parent 1080 wide, anchors 0 to 1 and a sizeDelta of -40, the width is 1040.
    return (rt->anchorMax - rt->anchorMin) * ps + rt->sizeDelta;
}

glm::vec2 UiElementPivot(const GameObject& o) {
    if (const auto* rt = o.GetComponent<RectTransform>()) return rt->pivot;
    if (IsRootCanvas(o)) return {0.5f, 0.5f};
    const Transform* parent = o.transform().parent();
    return parent ? UiElementPivot(parent->gameObject()) : glm::vec2(0.5f, 0.5f);
}

glm::vec2 RectTransform::parentSize() const {
    const Transform* parent = transform().parent();
    if (IsRootCanvas(gameObject()) || !parent) return UiSystem::referenceResolution();
    return UiElementSize(parent->gameObject());
}

glm::vec2 RectTransform::parentPivot() const {
    const Transform* parent = transform().parent();
    if (!parent) return {0.5f, 0.5f};
    return UiElementPivot(parent->gameObject());
}

glm::vec2 RectTransform::size() const { return UiElementSize(gameObject()); }

UiRect RectTransform::rect() const {
    const glm::vec2 s = size();
    return UiRect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// The inverse of the size formula: width 300 with anchors 0 to 0.5 in a 1080 parent stores 300 -
// 540 = -240.
void RectTransform::SetSize(const glm::vec2& s) { sizeDelta = s - (anchorMax - anchorMin) * parentSize(); }

// The anchor reference point, relative to the parent's pivot.
static glm::vec2 AnchorReference(const RectTransform& rt) {
    const glm::vec2 ps = rt.parentSize();
    // The parent's lower-left corner seen from its pivot: -540 for a centred pivot and width 1080.
    const glm::vec2 parentMin = -rt.parentPivot() * ps;
    const glm::vec2 a = rt.anchorMin + (rt.anchorMax - rt.anchorMin) * rt.pivot;
    return parentMin + a * ps;
}

glm::vec2 RectTransform::anchoredPosition() const {
    return glm::vec2(transform().localPosition()) - AnchorReference(*this);
}

void RectTransform::SetAnchoredPosition(const glm::vec2& p) {
    const glm::vec2 lp = AnchorReference(*this) + p;
    transform().SetLocalPosition({lp.x, lp.y, transform().localPosition().z});
}

void RectTransform::Place(const glm::vec2& anchor, const glm::vec2& offset, const glm::vec2& s) {
    // Set before SetAnchoredPosition, which reads them. Equal anchors also make the size equal
    // sizeDelta.
    anchorMin = anchorMax = pivot = anchor;
    sizeDelta = s;
    SetAnchoredPosition(offset);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    sizeDelta = {-(left + right), -(bottom + top)};
    // Uneven insets shift the pivot: left 20, right 0 and pivot 0.5 give 20 - 10 = 10.
    SetAnchoredPosition({left - pivot.x * (left + right), bottom - pivot.y * (bottom + top)});
}

}  // namespace eng
