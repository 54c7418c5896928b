/*
 * Registers a grid with the UI system while it is enabled, so that UpdateLayout can call SetLayout
 * on it. SetLayout takes the column count from ColumnCount, then turns each active child's running
 * index into a column and row.
 */
#include "platform/ui/UiGridLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace eng {

UiGridLayout::~UiGridLayout() {
    // Unregister clears system_, as does the UI system's own destructor, so disable, destroy and
    // destruction can follow one another in any order.
    if (system_) system_->Unregister(*this);
}

void UiGridLayout::OnEnable() { engine().Get<UiSystem>().Register(*this); }

void UiGridLayout::OnDisable() {
    if (system_) system_->Unregister(*this);
}

void UiGridLayout::OnDestroy() {
    if (system_) system_->Unregister(*this);
}

static int ActiveChildCount(const Transform& t) {
    int n = 0;
    // Must skip the same children as SetLayout, or a fixed row count yields the wrong columns.
    for (const Transform* c : t.children())
        if (c->gameObject().activeSelf() && !c->gameObject().destroyed()) ++n;
    return n;
}

int UiGridLayout::ColumnCount() const {
    const int n = ActiveChildCount(transform());
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return std::max(1, constraintCount);
        case Constraint::FixedRowCount: {
            const int rows = std::max(1, constraintCount);
            // Rounds up: 7 children in 3 rows give (7 + 2) / 3 = 3 columns.
            return std::max(1, (n + rows - 1) / rows);
        }
        case Constraint::Flexible:
            break;
    }
    const float width = UiElementSize(gameObject()).x - padding.left - padding.right;
    // The last column needs no gap after it, hence the extra spacing below: width 320, cells 100
    // and gaps 10 give 330 / 110 = 3.
    const float step = cellSize.x + spacing.x;
    // Written negated so that NaN also lands here, before the division.
    if (!(step > 0.0f)) return std::max(1, n);
    // A small tolerance so that cells that fit exactly are not pushed to the next row.
    const int fit = static_cast<int>(std::floor((width + spacing.x + 1e-3f) / step));
    return std::max(1, fit);
}

void UiGridLayout::SetLayout() {
    const glm::vec2 size = UiElementSize(gameObject());
    const glm::vec2 pivot = UiElementPivot(gameObject());
    const glm::vec2 upperLeft{-pivot.x * size.x, (1.0f - pivot.y) * size.y};  // relative to our pivot
    const int cols = ColumnCount();
    int i = 0;
    for (Transform* child : transform().children()) {
        GameObject& o = child->gameObject();
        if (!o.activeSelf() || o.destroyed()) continue;
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt) rt = o.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.0f, 1.0f};
        rt->sizeDelta = cellSize;
        const int col = i % cols, row = i / cols;
        const float left = padding.left + static_cast<float>(col) * (cellSize.x + spacing.x);
        const float top = padding.top + static_cast<float>(row) * (cellSize.y + spacing.y);
        // Y grows upward, so offsets from the top are subtracted.
        const glm::vec2 p =
            upperLeft + glm::vec2(left + rt->pivot.x * cellSize.x, -top - (1.0f - rt->pivot.y) * cellSize.y);
        child->SetLocalPosition({p.x, p.y, child->localPosition().z});
        ++i;
    }
}

}  // namespace eng
