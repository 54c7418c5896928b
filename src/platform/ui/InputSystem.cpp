#include "platform/ui/InputSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace eng {

InputSystem::InputSystem(Engine& engine)
    : engine_(engine),
      mouse_(UiSystem::kReferenceWidth * 0.5f, UiSystem::kReferenceHeight * 0.5f),
      spacePoint_(mouse_) {
    engine_.AddHook(EnginePhase::BeforeUpdate, [this] { DispatchPending(); });
}

void InputSystem::Push(Kind k, int pointer, const glm::vec2& p, bool flag) { queue_.push_back(Event{k, pointer, p, flag}); }

void InputSystem::MouseDown(const glm::vec2& p) {
    mouse_ = p;
    Push(Kind::Down, UiSystem::kMousePointer, p);
}

void InputSystem::MouseUp(const glm::vec2& p) {
    mouse_ = p;
    Push(Kind::Up, UiSystem::kMousePointer, p);
}

void InputSystem::MouseMove(const glm::vec2& p) {
    mouse_ = p;
    Push(Kind::Move, UiSystem::kMousePointer, p);
}

void InputSystem::TouchDown(int finger, const glm::vec2& p) { Push(Kind::Down, UiSystem::kFirstTouch + finger, p); }

void InputSystem::TouchUp(int finger, const glm::vec2& p) {
    Push(Kind::Up, UiSystem::kFirstTouch + finger, p);
    Push(Kind::Leave, UiSystem::kFirstTouch + finger, p);  // a lifted finger hovers nothing
}

void InputSystem::TouchMove(int finger, const glm::vec2& p) { Push(Kind::Move, UiSystem::kFirstTouch + finger, p); }

void InputSystem::SpaceDown() {
    if (spaceHeld_) return;  // key repeat
    spaceHeld_ = true;
    spacePoint_ = mouse_;
    Push(Kind::Down, UiSystem::kKeyPointer, spacePoint_);
}

void InputSystem::SpaceUp() {
    if (!spaceHeld_) return;
    spaceHeld_ = false;
    Push(Kind::Up, UiSystem::kKeyPointer, spacePoint_);
    Push(Kind::Leave, UiSystem::kKeyPointer, spacePoint_);
}

void InputSystem::SetFocus(bool focused) {
    if (!focused) spaceHeld_ = false;  // the key-up goes to another window
    Push(Kind::Focus, 0, mouse_, focused);
}

void InputSystem::Tap(const glm::vec2& p) {
    MouseDown(p);
    MouseUp(p);
}

void InputSystem::DispatchPending() {
    if (queue_.empty()) return;
    // Handlers may queue more input; it waits for the next dispatch.
    dispatching_.swap(queue_);
    UiSystem& ui = engine_.Get<UiSystem>();
    for (const Event& e : dispatching_) {
        switch (e.kind) {
            case Kind::Down:
                if (std::find(heldPointers_.begin(), heldPointers_.end(), e.pointer) == heldPointers_.end())
                    heldPointers_.push_back(e.pointer);
                ui.PointerDown(e.point, e.pointer);
                break;
            case Kind::Up:
                heldPointers_.erase(std::remove(heldPointers_.begin(), heldPointers_.end(), e.pointer), heldPointers_.end());
                ui.PointerUp(e.point, e.pointer);
                break;
            case Kind::Move:
                ui.PointerMove(e.point, e.pointer);
                break;
            case Kind::Leave:
                ui.PointerLeave(e.pointer);
                break;
            case Kind::Focus:
                if (!e.flag) {
                    // Held touches are cancelled: their up arrives before the focus change.
                    heldPointers_.clear();
                    ui.ReleaseAll();
                }
                engine_.SetFocus(e.flag);
                break;
        }
        held_ = static_cast<int>(heldPointers_.size());
    }
    dispatching_.clear();
}

}  // namespace eng
