/*
 * Keeps a list of listeners and runs them in the order added when a pointer click or a direct
 * Click() arrives. Pointer down and up only drive the pressed tint.
 */
#include "platform/ui/UiButton.h"

#include "platform/core/GameObject.h"

namespace eng {

// The copy starts unpressed, whatever the state of the original.
UiButton::UiButton(const UiButton& other)
    : Component(other),
      interactable(other.interactable),
      normalColor(other.normalColor),
      pressedColor(other.pressedColor),
      disabledColor(other.disabledColor) {
    // Component listeners are re-targeted in RemapAfterClone; plain callbacks stay behind.
    for (const Listener& l : other.listeners_)
        if (l.call) listeners_.push_back(l);
}

void UiButton::RemapAfterClone(const CloneMap& map) {
    for (Listener& l : listeners_) {
        if (!l.call) continue;
        // A target outside the cloned hierarchy has no mapping and stays as it is, so original and
        // clone then call the same object.
        if (Component* target = l.target.Get())
            if (Component* mapped = map.MapComponent<Component>(target)) l.target = MakeHandle(mapped);
    }
}

void UiButton::AddListener(std::function<void()> fn) {
    if (!fn) return;
    Listener l;
    l.fn = std::move(fn);
    listeners_.push_back(std::move(l));
}

void UiButton::RemoveAllListeners() {
    listeners_.clear();
    ++generation_;
}

bool UiButton::IsInteractable() const { return interactable && isActiveAndEnabled(); }

bool UiButton::Click() {
    if (!IsInteractable()) return false;
    const uint64_t generation = generation_;
    const size_t n = listeners_.size();  // listeners added by a listener wait for the next click
    // The generation check stops the loop even if a listener clears the list and adds new ones,
    // which the size tests alone would miss.
    for (size_t i = 0; i < n && i < listeners_.size() && generation == generation_; ++i) {
        const Listener l = listeners_[i];  // a copy: a listener may add or remove listeners
        if (l.fn) {
            l.fn();
        } else if (Component* target = l.target.Get()) {
            l.call(target);
        }
    }
    // True means the button accepted the click, even with no listeners.
    return true;
}

glm::vec4 UiButton::currentTint() const {
    // Tested first, so a button disabled while held shows the disabled tint.
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void UiButton::OnPointerDown(const PointerEventData&) { pressed_ = IsInteractable(); }
void UiButton::OnPointerUp(const PointerEventData&) { pressed_ = false; }
void UiButton::OnPointerClick(const PointerEventData&) { Click(); }

}  // namespace eng
