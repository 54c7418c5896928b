#pragma once
// Input from the window (mouse, touch, the Space key held as a touch, focus changes), or
// injected by tests and the bot with the same calls. Events are queued and dispatched to
// the UI system at the start of the next frame (before its physics steps), so a window, a
// bot and a test see them at the same point of the loop; DispatchPending() delivers them
// at once. Points are in reference units (see UiSystem::WindowToReference).
//
// The Space key presses the pointer kKeyPointer at the last mouse position (the screen
// centre before the mouse has moved). Losing the focus releases every held pointer, as a
// cancelled touch, before the focus change reaches the components.
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Engine;

class InputSystem {
public:
    explicit InputSystem(Engine& engine);
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void MouseDown(const glm::vec2& point);
    void MouseUp(const glm::vec2& point);
    void MouseMove(const glm::vec2& point);
    void TouchDown(int finger, const glm::vec2& point);
    void TouchUp(int finger, const glm::vec2& point);
    void TouchMove(int finger, const glm::vec2& point);
    void SpaceDown();
    void SpaceUp();
    void SetFocus(bool focused);

    // A tap: down and up at the same point (mouse pointer), queued like the rest.
    void Tap(const glm::vec2& point);

    void DispatchPending();
    size_t pendingCount() const { return queue_.size(); }
    // Any pointer (mouse button, finger or Space) held, as dispatched so far.
    bool anyHeld() const { return held_ > 0; }
    const glm::vec2& mousePosition() const { return mouse_; }

private:
    enum class Kind { Down, Up, Move, Leave, Focus };
    struct Event {
        Kind kind;
        int pointer;
        glm::vec2 point;
        bool flag;
    };
    void Push(Kind k, int pointer, const glm::vec2& p, bool flag = false);

    Engine& engine_;
    std::vector<Event> queue_, dispatching_;
    std::vector<int> heldPointers_;
    glm::vec2 mouse_;
    glm::vec2 spacePoint_;
    bool spaceHeld_ = false;
    int held_ = 0;
};

}  // namespace eng
