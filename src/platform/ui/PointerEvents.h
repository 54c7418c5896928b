#pragma once
// Pointer events of the UI. A component receives them by also deriving from the handler
// interfaces it wants (class Zone : public eng::Component, public eng::PointerDownHandler).
// Delivery follows the common engine's event system: the topmost raycast target under the
// pointer is found, and each event goes to the first object up its parent chain that has
// a handler for it (every enabled handler component on that object receives it):
// - down: to the first object with a down handler; the press is remembered;
// - up: to the object that received the down, wherever the pointer is then;
// - click: on up, when the first click handler above the release point is the pressed one;
// - enter/exit: when the object under the pointer changes, to each object of the new chain
//   not in the old one (exit: the reverse), on mouse moves and while a touch moves.
#include <functional>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace eng {

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};       // reference units, origin bottom-left, y up
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
    GameObject* hit = nullptr;      // the raycast target under the pointer (may be null)
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};

// A ready-made receiver with callbacks, for scene code and tests. Callbacks are not
// copied to clones (they usually capture the original's objects).
class UiPointerEvents : public Component,
                        public PointerDownHandler,
                        public PointerUpHandler,
                        public PointerEnterHandler,
                        public PointerExitHandler {
public:
    std::function<void(const PointerEventData&)> onDown, onUp, onEnter, onExit;

    UiPointerEvents() = default;
    UiPointerEvents(const UiPointerEvents& other) : Component(other) {}
    std::unique_ptr<Component> Clone() const override { return std::make_unique<UiPointerEvents>(*this); }

    void OnPointerDown(const PointerEventData& e) override {
        if (onDown) onDown(e);
    }
    void OnPointerUp(const PointerEventData& e) override {
        if (onUp) onUp(e);
    }
    void OnPointerEnter(const PointerEventData& e) override {
        if (onEnter) onEnter(e);
    }
    void OnPointerExit(const PointerEventData& e) override {
        if (onExit) onExit(e);
    }
};

}  // namespace eng
