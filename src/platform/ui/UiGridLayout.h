#pragma once
// Lays out the active children of its object in a grid of equal cells, row by row from
// the upper left, inside the object's rectangle less the padding. Each laid-out child's
// RectTransform (added when missing) is anchored at the grid's upper-left corner and sized
// to cellSize, and its local position is set so that the cell lands in place whatever the
// child's pivot.
// The UI system applies every grid before it hit-tests and the renderer before it draws;
// SetLayout() applies one grid at once (a test, or code that reads positions right away).
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace eng {

class UiSystem;

struct UiPadding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class UiGridLayout : public Cloneable<UiGridLayout> {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    UiPadding padding;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 1;

    // Number of columns the current settings give for the object's width and child count.
    int ColumnCount() const;
    void SetLayout();

    UiGridLayout() = default;
    UiGridLayout(const UiGridLayout& other)
        : Cloneable<UiGridLayout>(other),
          cellSize(other.cellSize),
          spacing(other.spacing),
          padding(other.padding),
          constraint(other.constraint),
          constraintCount(other.constraintCount) {}
    ~UiGridLayout() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiSystem;
    UiSystem* system_ = nullptr;  // set while registered
};

}  // namespace eng
