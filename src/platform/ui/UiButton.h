#pragma once
// A button: click listeners and an interactable flag. Click() is what a touch on the
// button does, and what bots and tests call: listeners run only while the button is
// interactable, enabled and its object active in the hierarchy. Listeners added during a
// click run from the next click; removing them during a click takes effect at once.
//
// Two kinds of listener: plain callbacks (AddListener), which a clone does not copy, and
// component listeners (AddListener(target, &T::Method)), which a clone re-targets at the
// clone of `target` when the target lies inside the cloned hierarchy (as a scene wiring a
// template's button to its own item does).
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

class UiButton : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    bool interactable = true;
    // Tints the renderer multiplies into the button object's image.
    glm::vec4 normalColor{1, 1, 1, 1};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    UiButton() = default;
    UiButton(const UiButton& other);
    std::unique_ptr<Component> Clone() const override { return std::make_unique<UiButton>(*this); }
    void RemapAfterClone(const CloneMap& map) override;

    void AddListener(std::function<void()> fn);
    template <class T>
    void AddListener(T* target, void (T::*method)()) {
        Listener l;
        l.target = MakeHandle<Component>(target);
        l.call = [method](Component* c) { (static_cast<T*>(c)->*method)(); };
        listeners_.push_back(std::move(l));
    }
    void RemoveAllListeners();
    size_t listenerCount() const { return listeners_.size(); }

    // Runs the listeners if the button can be pressed; returns whether it ran them.
    bool Click();
    bool IsInteractable() const;  // interactable, enabled and active in the hierarchy
    bool pressed() const { return pressed_; }
    glm::vec4 currentTint() const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnDisable() override { pressed_ = false; }

private:
    struct Listener {
        std::function<void()> fn;  // plain callback, or
        Handle<Component> target;  // a component listener
        std::function<void(Component*)> call;
    };
    std::vector<Listener> listeners_;
    uint64_t generation_ = 0;  // bumped by RemoveAllListeners, to stop a click in progress
    bool pressed_ = false;
};

}  // namespace eng
