/*
 * Turns window, bot and replay calls into queued pointer and focus events, then plays them into
 * the UI system in the order they came. The entry methods report the raw call through Note, update
 * the mouse or Space state at once and push one or two events. DispatchPending, hooked to run
 * before each update, drains the queue and keeps the set of held pointers. The mouse position and
 * Space state therefore run ahead of what the UI has seen, while the held count follows dispatch.
 */
#include "platform/ui/InputSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace eng {

InputSystem::InputSystem(Engine& engine)
    : engine_(engine),
      mouse_(UiSystem::kReferenceWidth * 0.5f, UiSystem::kReferenceHeight * 0.5f),
      spacePoint_(mouse_) {
    // The hook captures this, so the object must outlive any run of it.
    engine_.AddHook(EnginePhase::BeforeUpdate, [this] { DispatchPending(); });
}

void InputSystem::Push(Kind k, int pointer, const glm::vec2& p, bool flag) {
    queue_.push_back(Event{k, pointer, p, flag});
}

void InputSystem::MouseDown(const glm::vec2& p) {
    Note(RecordedInputKind::MouseDown, 0, p);
    mouse_ = p;
    Push(Kind::Down, UiSystem::kMousePointer, p);
}

void InputSystem::MouseUp(const glm::vec2& p) {
    Note(RecordedInputKind::MouseUp, 0, p);
    mouse_ = p;
    Push(Kind::Up, UiSystem::kMousePointer, p);
}

void InputSystem::MouseMove(const glm::vec2& p) {
    Note(RecordedInputKind::MouseMove, 0, p);
    mouse_ = p;
    Push(Kind::Move, UiSystem::kMousePointer, p);
}

void InputSystem::TouchDown(int finger, const glm::vec2& p) {
    Note(RecordedInputKind::TouchDown, finger, p);
    // Finger 2 becomes pointer kFirstTouch + 2; up and move use the same sum, so they match their
    // down. Touches leave mouse_ alone, so they don't shift where Space presses.
    Push(Kind::Down, UiSystem::kFirstTouch + finger, p);
}

void InputSystem::TouchUp(int finger, const glm::vec2& p) {
    Note(RecordedInputKind::TouchUp, finger, p);
    Push(Kind::Up, UiSystem::kFirstTouch + finger, p);
    Push(Kind::Leave, UiSystem::kFirstTouch + finger, p);  // a lifted finger hovers nothing
}

void InputSystem::TouchMove(int finger, const glm::vec2& p) {
    Note(RecordedInputKind::TouchMove, finger, p);
    Push(Kind::Move, UiSystem::kFirstTouch + finger, p);
}

void InputSystem::SpaceDown() {
    // Noted before the repeat check, so a recording holds repeats too; a replay drops them by the
    // same check.
    Note(RecordedInputKind::SpaceDown, 0, mouse_);
    if (spaceHeld_) return;  // key repeat
    spaceHeld_ = true;
    spacePoint_ = mouse_;
    Push(Kind::Down, UiSystem::kKeyPointer, spacePoint_);
}

void InputSystem::SpaceUp() {
    Note(RecordedInputKind::SpaceUp, 0, mouse_);
    if (!spaceHeld_) return;
    spaceHeld_ = false;
    // Released where it was pressed, even if the mouse has moved since: down at (100, 200), mouse
    // to (500, 200), up still at (100, 200).
    Push(Kind::Up, UiSystem::kKeyPointer, spacePoint_);
    Push(Kind::Leave, UiSystem::kKeyPointer, spacePoint_);
}

void InputSystem::SetFocus(bool focused) {
    Note(focused ? RecordedInputKind::FocusGained : RecordedInputKind::FocusLost, 0, mouse_);
    // A later SpaceUp then queues nothing; the press itself ends in ReleaseAll when the focus
    // event is dispatched.
    if (!focused) spaceHeld_ = false;  // the key-up goes to another window
    Push(Kind::Focus, 0, mouse_, focused);
}

void InputSystem::Tap(const glm::vec2& p) {
    MouseDown(p);
    MouseUp(p);
}

// Space and focus entries ignore the recorded point and use the current mouse_, so the mouse
// entries before them must be replayed in order.
void InputSystem::Apply(const RecordedInput& in) {
    const glm::vec2 p(in.x, in.y);
    switch (in.kind) {
        case RecordedInputKind::MouseDown:
            MouseDown(p);
            break;
        case RecordedInputKind::MouseUp:
            MouseUp(p);
            break;
        case RecordedInputKind::MouseMove:
            MouseMove(p);
            break;
        case RecordedInputKind::TouchDown:
            TouchDown(in.finger, p);
            break;
        case RecordedInputKind::TouchUp:
            TouchUp(in.finger, p);
            break;
        case RecordedInputKind::TouchMove:
            TouchMove(in.finger, p);
            break;
        case RecordedInputKind::SpaceDown:
            SpaceDown();
            break;
        case RecordedInputKind::SpaceUp:
            SpaceUp();
            break;
        case RecordedInputKind::FocusGained:
            SetFocus(true);
            break;
        case RecordedInputKind::FocusLost:
            SetFocus(false);
            break;
    }
}

void InputSystem::DispatchPending() {
    if (queue_.empty()) return;
    // Handlers may queue more input; it waits for the next dispatch.
    dispatching_.swap(queue_);
    UiSystem& ui = engine_.Get<UiSystem>();
    for (const Event& e : dispatching_) {
        switch (e.kind) {
            case Kind::Down:
                // A pointer is listed once even if its down repeats, so a single up removes it.
                if (std::find(heldPointers_.begin(), heldPointers_.end(), e.pointer) == heldPointers_.end())
                    heldPointers_.push_back(e.pointer);
                ui.PointerDown(e.point, e.pointer);
                break;
            case Kind::Up:
                heldPointers_.erase(std::remove(heldPointers_.begin(), heldPointers_.end(), e.pointer),
                                    heldPointers_.end());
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
        // Updated after the event's handlers have run: during the first down anyHeld() is still
        // false, and during its up still true.
        held_ = static_cast<int>(heldPointers_.size());
    }
    dispatching_.clear();
}

}  // namespace eng
